/*
 * Paints one cell from the style's own pieces: the item panel for background and selection, then
 * the model's cell text in the state's text colour, then the focus frame when the cell has focus.
 * A full layout to elide the text is made only when the CharacterAdvances estimate cannot prove
 * that the text fits. The advance table is rebuilt whenever the cell's font changes.
 */
#include "lists/ListCellDelegate.h"

#include "lists/RecordListModel.h"

#include <QApplication>
#include <QPainter>

namespace vanteo {

ListCellDelegate::ListCellDelegate(const RecordListModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void ListCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    QStyleOptionViewItem cell = option;
    cell.features |= QStyleOptionViewItem::HasDisplay;
    cell.text = m_model->cellText(index.row(), index.column());
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);

    // The colour group is chosen as the style chooses it: Disabled first, otherwise Inactive when
    // the window is not active.
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    if (!cell.text.isEmpty()) {
        // The same margin and eliding as the style's own item text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
        painter->save();
        painter->setClipRect(cell.rect);
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // One line of text placed as the style places it: the line's height centred in the cell.
        const QFontMetrics metrics(cell.font);
        const QRect line = QStyle::alignedRect(cell.direction, Qt::AlignLeft | Qt::AlignVCenter, QSize(textRect.width(), metrics.height()), textRect);
        // Mutable because paint is const. It is built on the first paint and replaced when the
        // font differs, since advances measured in another font would misjudge widths.
        if (!m_advances || m_advances->font() != cell.font)
            m_advances.emplace(cell.font);
        const bool fits = m_advances->surelyFits(cell.text, textRect.width());
        painter->drawText(QPoint(line.left(), line.top() + metrics.ascent()),
                          fits ? cell.text : metrics.elidedText(cell.text, cell.textElideMode, textRect.width()));
        painter->restore();
    }

    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the QStyleOption base part of the cell into the focus option.
        focus.QStyleOption::operator=(cell);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

} // namespace vanteo
