/*
 * Compares the form's texts field by field to sort a refused save into typed and clashing fields,
 * then builds the clerk's notice from that result.
 */
#include "register/RefusedEdit.h"

#include "register/StudentFields.h"

namespace vanteo {

RefusedEdit SortRefusedEdit(const QStringList &formTexts, const QStringList &typedTexts,
                            const QStringList &shownStored, const QStringList &storedNow)
{
    RefusedEdit edit;
    edit.storedTexts = storedNow;
    for (int field = 0; field < StudentFieldCount; ++field) {
        // value() gives an empty string past the end, so a short list reads as empty texts.
        const QString typed = typedTexts.value(field);
        if (typed == formTexts.value(field))
            continue;
        edit.typedFields.append(field);
        const QString stored = storedNow.value(field);
        // With shown "A" and typed "B", a stored "C" clashes. A stored "B" does not clash, since
        // the typing already matches it, and an unchanged stored "A" does not clash either.
        if (stored != shownStored.value(field) && stored != typed)
            edit.clashingFields.append(field);
    }
    return edit;
}

QString RefusedEditNotice(const RefusedEdit &edit)
{
    // With nothing typed, the form holds only stored texts, so the short notice is given.
    if (edit.typedFields.isEmpty())
        return QStringLiteral("该学员的资料刚被其他电脑修改过,本次修改没有保存.\n表单中现在是最新的资料,请核对后再修改.");
    QString notice = QStringLiteral("该学员的资料刚被其他电脑修改过,本次修改没有保存.\n"
                                    "您改过的栏目仍是您输入的内容,其余栏目现在是最新的资料,请核对后再修改.");
    if (!edit.clashingFields.isEmpty()) {
        notice += QStringLiteral("\n下列栏目其他电脑也改过,保存后将被您输入的内容替换:");
        // Each clash is named by its label and the text stored now, which the clerk's typing would
        // replace.
        for (int field : edit.clashingFields)
            notice += QStringLiteral("\n%1: 现存为\u201c%2\u201d").arg(StudentFields()[field].label, edit.storedTexts.value(field));
    }
    return notice;
}

} // namespace vanteo
