#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

namespace vanteo::bench {

// Writes a register file at path (which must not exist) holding count realistic trainees:
// Chinese names and addresses, valid-looking ID numbers, yyyy-MM-dd dates, and fee texts that
// include the odd ones offices type (1,500, full-width digits, 约1500, 1500.8, " -200").
// The same seed gives the same file. False when the file cannot be written.
bool GenerateRegister(const QString &path, int count, quint32 seed = 2019);
// Calls add with the 29 stored fields of each of count such trainees, in register order.
void GenerateTrainees(int count, quint32 seed, const std::function<void(const QVariantList &)> &add);

} // namespace vanteo::bench
