#pragma once

#include <QString>

#include <optional>

namespace vanteo {

// 新建 on a desk that works on an intake: the new register is a new intake on the same server,
// made with the template's two accounts, as a new register file is made from the template.
// Returns the new intake's address; nothing, with the message for the operator in *message, when
// the name cannot be an intake's, the server already has an intake of that name, or the server
// does not answer or refuses.
std::optional<QString> MakeIntakeBeside(const QString &currentAddress, const QString &name, QString *message);

} // namespace vanteo
