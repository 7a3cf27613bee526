/*
 * Shows the saved account groups of one institution and side in a combo box, next to a button
 * whose click only emits GroupChosen. The owner first calls ShowGroupsOf with an institution code.
 * When it hears GroupChosen, it pulls the group's lines through GroupLines or AmountsFromFile.
 * Both go through Chosen, which turns the combo's current name back into a group loaded from the
 * database.
 */
#include "depgroup/group_source.h"

#include "transfer/account_sources.h"
#include "windows/module_look.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace modules {

GroupSource::GroupSource(QSqlDatabase db, station::TransferLayout layout,
                         station::Direction direction, QWidget* parent)
    : QWidget(parent), db_(std::move(db)), layout_(layout), direction_(direction) {
  ComboBox2 = NamedControl<QComboBox>(this, QStringLiteral("ComboBox2"), QStringLiteral("그룹"));
  BitBtn7 = NamedButton(this, QStringLiteral("BitBtn7"), QStringLiteral("그룹 불러오기"));
  // The click itself loads nothing; the owner decides which of GroupLines or AmountsFromFile to
  // call.
  connect(BitBtn7, &QPushButton::clicked, this, &GroupSource::GroupChosen);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(ComboBox2, 1);
  row->addWidget(BitBtn7);
  // With an empty code the combo starts empty and the button disabled, until the owner names an
  // institution.
  ShowGroupsOf(QString());
}

void GroupSource::ShowGroupsOf(const QString& institution_code) {
  institution_code_ = institution_code;
  ComboBox2->clear();
  // An empty code skips the database, and a failed lookup also ends as nothing; value_or turns
  // both into an empty list. Each item reads like "급여 (12건)" and keeps the bare name as data, so
  // findData matches by name.
  const auto groups = institution_code.isEmpty()
                          ? std::nullopt
                          : registers::ListGroups(db_, institution_code, direction_);
  for (const registers::GroupHeading& g : groups.value_or(QList<registers::GroupHeading>()))
    ComboBox2->addItem(QStringLiteral("%1 (%2건)").arg(g.name).arg(g.member_count), g.name);
  BitBtn7->setEnabled(ComboBox2->count() > 0);
}

void GroupSource::SelectGroup(const QString& name) {
  // findData gives -1 for an unknown name, which leaves no current item; Chosen then reports that
  // no group is registered.
  ComboBox2->setCurrentIndex(ComboBox2->findData(name));
}

std::optional<registers::AccountGroup> GroupSource::Chosen(QString* error) const {
  const QString name = ComboBox2->currentData().toString();
  // An empty combo has no current data, so the name reads as empty.
  if (name.isEmpty()) {
    *error = QStringLiteral("기관코드 %1에 등록된 %2 그룹이 없습니다.")
                 .arg(institution_code_, station::DirectionName(direction_));
    return std::nullopt;
  }
  return registers::LoadGroup(db_, institution_code_, name, error);
}

std::optional<QList<transfer::InputLine>> GroupSource::GroupLines(QString* error) const {
  const auto group = Chosen(error);
  if (!group) return std::nullopt;
  return registers::GroupLines(group->members);
}

std::optional<QList<transfer::InputLine>> GroupSource::AmountsFromFile(const QString& path,
                                                                       QString* error) const {
  const auto group = Chosen(error);
  if (!group) return std::nullopt;
  const auto list = transfer::ReadAccountsFile(path, error);
  if (!list) return std::nullopt;
  // The group and the list file must both load; the first failure leaves its message in error and
  // returns nothing.
  return registers::AmountsFromList(*group, *list, layout_, error);
}

}  // namespace modules
