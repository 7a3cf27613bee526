/*
 * Runs the link check process and shows its progress. BitBtn1Click clears the grid and starts the
 * process. Each lineRead reaches showLine, which writes the step's row, or collects HelpDesk lines
 * into Memo1 and help_. finished reaches ended, which reports the outcome, adds the help desk
 * lines to a failure warning and emits testEnded. waiting_ covers the time from start to finished,
 * so a second click cannot start another run.
 */
#include "linksim/link_test_window.h"

#include "ini_file.h"
#include "windows/module_look.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace linksim {
namespace {

// kColumns is the column count, used for setColumnCount and as the end of every column loop.
enum Column { kStepColumn, kTimeColumn, kElapsedColumn, kResultColumn, kTextColumn, kColumns };

// The grid's row order: a step's row is its index here. A step not in this list makes find return
// the end, index 5, which the row check in showLine drops.
constexpr station::LinkCheckStep kSteps[] = {
    station::LinkCheckStep::Connect, station::LinkCheckStep::Key, station::LinkCheckStep::Opening,
    station::LinkCheckStep::Clock, station::LinkCheckStep::Close};

QString ResultText(station::LinkCheckResult result) {
  switch (result) {
    case station::LinkCheckResult::Ok:
      return QStringLiteral("정상");
    case station::LinkCheckResult::Fail:
      return QStringLiteral("실패");
    case station::LinkCheckResult::Info:
      return QStringLiteral("참고");
  }
  // A value outside the three cases gives empty text.
  return {};
}

QString Setting(const QString& file, const QString& section, const QString& key) {
  // A missing key reads as empty, so the label shows a blank there.
  return station::ReadIniText(file, section, key, QString()).trimmed();
}

}  // namespace

TLinkSimFrm::TLinkSimFrm(station::StationRoot root, station::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), root_(std::move(root)), boxes_(boxes), test_(root_) {
  setObjectName(QStringLiteral("TLinkSimFrm"));
  setWindowTitle(QStringLiteral("통신에뮬레이터"));
  modules::ApplyModuleLook(this);
  resize(760, 420);

  Label1 = modules::NamedControl<QLabel>(this, QStringLiteral("Label1"), QStringLiteral("지점"));
  Label1->setText(
      QStringLiteral("지점코드: %1    VAN 호스트: %2:%3\n파일은 보내지 않고 연결만 시험합니다.")
          .arg(Setting(root_.configIni(), QStringLiteral("지점"), QStringLiteral("VOREL_CODE")),
               Setting(root_.comCfgIni(), QStringLiteral("TCP/IP"), QStringLiteral("Ip Address")),
               Setting(root_.comCfgIni(), QStringLiteral("TCP/IP"), QStringLiteral("Port No"))));
  StringGrid1 = modules::NamedControl<QTableWidget>(this, QStringLiteral("StringGrid1"),
                                                    QStringLiteral("시험 단계"));
  StringGrid1->setColumnCount(kColumns);
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("단계"), QStringLiteral("시각"),
                                          QStringLiteral("소요"), QStringLiteral("결과"),
                                          QStringLiteral("내용")});
  // Every cell gets an item, empty for now, so later setText calls never meet a null item.
  StringGrid1->setRowCount(std::size(kSteps));
  for (int row = 0; row < int(std::size(kSteps)); ++row) {
    StringGrid1->setItem(row, kStepColumn,
                         new QTableWidgetItem(station::LinkCheckStepName(kSteps[row])));
    for (int column = kTimeColumn; column < kColumns; ++column)
      StringGrid1->setItem(row, column, new QTableWidgetItem());
  }
  StringGrid1->horizontalHeader()->setSectionResizeMode(kTextColumn, QHeaderView::Stretch);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setWordWrap(true);
  StringGrid1->verticalHeader()->hide();
  Label2 = modules::NamedControl<QLabel>(this, QStringLiteral("Label2"), QStringLiteral("결과"));
  Label2->setText(QStringLiteral("연결 시험을 누르십시오."));
  Memo1 = modules::NamedControl<QPlainTextEdit>(this, QStringLiteral("Memo1"),
                                                QStringLiteral("VAN 고객센터에 알릴 내용"));
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(110);
  BitBtn1 = modules::NamedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("연결 시험"));
  BitBtn2 = modules::NamedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("닫기"));
  connect(BitBtn1, &QPushButton::clicked, this, &TLinkSimFrm::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(&test_, &station::LinkCheckProcess::lineRead, this, &TLinkSimFrm::showLine);
  connect(&test_, &station::LinkCheckProcess::finished, this, &TLinkSimFrm::ended);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addStretch();
  buttons->addWidget(BitBtn2);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Label1);
  top->addWidget(StringGrid1);
  top->addWidget(Label2);
  top->addWidget(new QLabel(QStringLiteral("VAN 고객센터에 알릴 내용"), this));
  top->addWidget(Memo1);
  top->addLayout(buttons);
}

void TLinkSimFrm::BitBtn1Click() {
  // Ignored while a run is going or its end has not arrived yet.
  if (running()) return;
  for (int row = 0; row < StringGrid1->rowCount(); ++row)
    for (int column = kTimeColumn; column < kColumns; ++column) {
      StringGrid1->item(row, column)->setText(QString());
      StringGrid1->item(row, column)->setForeground(QBrush());
    }
  Memo1->clear();
  // Cleared so a failure from the last run is not reported for this one.
  failed_.reset();
  help_.clear();
  Label2->setText(QStringLiteral("연결 시험 중입니다..."));
  BitBtn1->setEnabled(false);
  // Set before start and cleared only in ended.
  waiting_ = true;
  test_.start();
}

void TLinkSimFrm::showLine(const station::LinkCheckLine& line) {
  if (line.step == station::LinkCheckStep::HelpDesk) {
    help_ << line.text;
    Memo1->appendPlainText(line.text);
    return;
  }
  // Only the first failure is kept for the summary; later failing steps are still shown in red.
  if (line.result == station::LinkCheckResult::Fail && !failed_) failed_ = line;
  // For example, a Clock line finds index 3 and goes to row 3.
  const int row = int(std::find(std::begin(kSteps), std::end(kSteps), line.step) - kSteps);
  if (row >= StringGrid1->rowCount()) return;
  StringGrid1->item(row, kTimeColumn)->setText(line.at.toString(u"HH:mm:ss"));
  StringGrid1->item(row, kElapsedColumn)->setText(QStringLiteral("%1 ms").arg(line.elapsed_ms));
  StringGrid1->item(row, kResultColumn)->setText(ResultText(line.result));
  StringGrid1->item(row, kTextColumn)->setText(line.text);
  StringGrid1->item(row, kTextColumn)->setToolTip(line.text);
  if (line.result == station::LinkCheckResult::Fail)
    for (int column = kTimeColumn; column < kColumns; ++column)
      StringGrid1->item(row, column)->setForeground(QBrush(Qt::red));
}

void TLinkSimFrm::ended(int status, const QString& error) {
  waiting_ = false;
  BitBtn1->setEnabled(true);
  // Success needs both a zero exit status and no process error.
  if (status == 0 && error.isEmpty()) {
    Label2->setText(QStringLiteral("연결 시험 결과: 정상. VAN 호스트와 통신할 수 있습니다."));
    boxes_.information(QStringLiteral("연결 시험 결과: 정상입니다."));
  } else {
    // A process error comes first, then the first failed step, then the bare exit status.
    const QString what =
        !error.isEmpty() ? QStringLiteral("연결 시험을 하지 못했습니다: %1").arg(error)
        : failed_        ? QStringLiteral("%1 단계에서 실패했습니다: %2")
                        .arg(station::LinkCheckStepName(failed_->step), failed_->text)
                  : QStringLiteral("연결 시험이 종료 상태 %1로 끝났습니다.").arg(status);
    Label2->setText(QStringLiteral("연결 시험 결과: 실패"));
    // Help desk lines follow the message after a blank line.
    boxes_.warning(help_.isEmpty() ? what : what + QStringLiteral("\n\n") + help_.join(u'\n'));
  }
  // Emitted whether the test passed or failed.
  Q_EMIT testEnded(status);
}

}  // namespace linksim
