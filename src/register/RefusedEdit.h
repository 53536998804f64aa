#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vanteo {

// A save of the form that another desk's change of the trainee refused: the clerk's typing
// stays, the rest of the form takes what is stored now. Lists are the 29 texts, 学员编号 to 备注.
struct RefusedEdit
{
    // The fields the clerk changed since the form showed the record; they keep the typed text.
    QList<int> typedFields;
    // Those of them that the other desk changed too, to something other than what was typed:
    // the stored text the clerk's would replace is named in the message.
    QList<int> clashingFields;
    QStringList storedTexts;
};

// formTexts: the controls' texts as the form showed the record; typedTexts: the controls' texts
// at the save; shownStored and storedNow: what the record held then and holds now.
RefusedEdit SortRefusedEdit(const QStringList &formTexts, const QStringList &typedTexts,
                            const QStringList &shownStored, const QStringList &storedNow);

// What the clerk is told after the refused save.
QString RefusedEditNotice(const RefusedEdit &edit);

} // namespace vanteo
