// The change of the VAN password: "패스워드변경", the VAN host's reply and the saving of the new
// password in config.ini.
#include "session/link_session.h"

#include "cp949.h"
#include "link_settings.h"
#include "session/forget_secret.h"
#include "session/opening_messages.h"
#include "session/traffic_labels.h"
#include "session/traffic_log.h"

namespace vanlink {

void LinkSession::FlatButton8Click() {
  const QString current = ui_.editText(PasswordEdit::Edit1);
  const QString fresh = ui_.editText(PasswordEdit::Edit2);
  const QString repeated = ui_.editText(PasswordEdit::Edit3);
  if (!business_open) {
    ShowNotice(QStringLiteral("업무개시를 먼저 하시기 바랍니다."), 2);
    return;
  }
  if (current.isEmpty()) {
    ShowNotice(QStringLiteral("기존 비밀번호를 입력하시기 바랍니다."), 2);
    return;
  }
  if (station::cp949::Encode(current) != van_password) {
    ShowNotice(QStringLiteral("기존 패스워드가 일치하지 않습니다."), 2);
    return;
  }
  if (fresh.isEmpty() || repeated.isEmpty()) {
    ShowNotice(QStringLiteral("변경할 비밀번호를 입력하시기 바랍니다."), 2);
    return;
  }
  if (fresh != repeated) {
    ShowNotice(QStringLiteral("변경할 비밀번호가 일치하지 않습니다."), 2);
    return;
  }
  // The VAN host would take more, but every opening sends only 10 bytes of it.
  if (!PasswordFitsField(repeated)) {
    ShowNotice(QStringLiteral("변경할 비밀번호는 10자(한글은 5자) 이내로 입력하시기 바랍니다."), 2);
    return;
  }
  if (!CheckLinkUp()) return;

  // What is saved on acceptance is what was sent, whatever the edits hold by then.
  ForgetSecret(sent_password_);
  sent_password_ = station::cp949::Encode(repeated);
  MessageBuffer message;
  const BuiltMessage built = FormatPasswordChange(
      message, van_user_code, FormatDateTimeText(clock_.now()), van_password, sent_password_);
  WriteTrafficLog(labels::Station(), labels::PasswordChangePlain(), static_cast<int>(built.length),
                  MaskedCopy(message, built, log_copy_), kLogData);
  ui_.appendMemoLine(QStringLiteral("패스워드 변경요청 전문  송신"));

  MessageBuffer cipher_output;
  const int encrypted = EncryptMessage(session_key, message, cipher_output);
  ForgetSecret(message);
  if (encrypted <= 0) {
    ForgetSecret(sent_password_);
    ShowNotice(QStringLiteral("업무개시전문 암호화 오류발생."), 1);
    ShowStatus(QStringLiteral("업무개시전문 암호화 오류발생."), true);
    return;
  }
  ArmWaitTimer();
  ShowStatus(QStringLiteral("업무개시전문 송신중.."), true);
  awaited_reply = AwaitedReply::PasswordChange;
  QueueFrame(cipher_output, FrameTarget::SendFrame);
}

void LinkSession::PasswordChangeReply(const MessageBuffer& plain, int decrypt_result) {
  if (decrypt_result <= 0) {
    ForgetSecret(sent_password_);
    ShowStatus(QStringLiteral("개시오류."), true);
  } else if (!ResponseAccepted(plain)) {
    ForgetSecret(sent_password_);
    ShowStatus(QStringLiteral("패스워드 변경요청 응답오류발생"), true);
  } else {
    ShowStatus(QStringLiteral("패스워드 변경요청 응답 OK"), true);
    SaveNewPassword();
  }
}

// The VAN host already holds the new password; when config.ini cannot take it, the clerk is told
// and the old one stays in use here.
void LinkSession::SaveNewPassword() {
  // Only a change under way has a password to save: a second acceptance (awaited_reply stays
  // PasswordChange) would otherwise store an empty one over the clerk's.
  if (sent_password_.isEmpty()) return;
  QString error;
  const bool saved = station::SaveVanPassword(root_, sent_password_, &error);
  if (saved) van_password = sent_password_;
  ForgetSecret(sent_password_);
  if (!saved) {
    boxes_.error(error);
    return;
  }
  ui_.setEditText(PasswordEdit::Edit1, {});
  ui_.setEditText(PasswordEdit::Edit2, {});
  ui_.setEditText(PasswordEdit::Edit3, {});
  ShowNotice(QStringLiteral("패스워드가 정상적으로 변경되었습니다."), 3);
}

}  // namespace vanlink
