#pragma once

#include <QString>

// Amounts as the clerk reads them: digits in groups of three ("1,234,567").
namespace modules {

// The amount grouped when it is a whole number (with or without separators); any other text as
// it stands, so a wrong entry is shown as typed.
QString GroupedAmountText(const QString& amount);

// The digits of a whole number without separators; any other text as it stands.
QString UngroupedAmount(const QString& amount);

struct TypedAmount {
  QString text;
  int cursor = 0;
};
// Regroups an amount while it is typed; the cursor stays after the same digit.
TypedAmount GroupWhileTyping(const QString& text, int cursor);

}  // namespace modules
