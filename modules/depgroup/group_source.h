#pragma once

#include "registers/account_groups.h"
#include "transfer/account_lines.h"

#include <QSqlDatabase>
#include <QWidget>
#include <optional>

class QComboBox;
class QPushButton;

namespace modules {

// The group row of 대량입금 그룹 / 대량출금 그룹: the saved groups of the institution being
// prepared and the button that puts the chosen one's accounts into the prepare window's grid.
class GroupSource final : public QWidget {
  Q_OBJECT

 public:
  GroupSource(QSqlDatabase db, station::TransferLayout layout, station::Direction direction,
              QWidget* parent);

  // The institution's groups of the window's side; none for a code the register does not hold.
  void ShowGroupsOf(const QString& institution_code);
  void SelectGroup(const QString& name);

  // The chosen group's accounts with their usual amounts.
  std::optional<QList<transfer::InputLine>> GroupLines(QString* error) const;
  // The chosen group's accounts with this time's amounts from a list file.
  std::optional<QList<transfer::InputLine>> AmountsFromFile(const QString& path,
                                                            QString* error) const;

 Q_SIGNALS:
  void GroupChosen();

 private:
  std::optional<registers::AccountGroup> Chosen(QString* error) const;

  QSqlDatabase db_;
  station::TransferLayout layout_;
  station::Direction direction_;
  QString institution_code_;

  QComboBox* ComboBox2;  // 그룹
  QPushButton* BitBtn7;  // 그룹 불러오기
};

}  // namespace modules
