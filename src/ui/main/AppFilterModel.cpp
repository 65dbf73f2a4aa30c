/*
 * Filters rows by asking the source `AppListModel` whether its prefolded name or folder contains
 * the folded filter text.
 */
#include "ui/main/AppFilterModel.h"

#include "ui/main/AppListModel.h"

AppFilterModel::AppFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // Rows are not re-filtered on every data change of the source, only when the filter text
    // changes.
    setDynamicSortFilter(false);
}

void AppFilterModel::setFilterText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Texts that differ only in case, accents or surrounding spaces fold alike, so they skip the
    // re-filter.
    const QString folded = AppListModel::folded(text.trimmed());
    if (folded == m_folded)
        return;
    m_folded = folded;
    invalidateRowsFilter();
}

bool AppFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (m_folded.isEmpty())
        return true;
    const auto* apps = qobject_cast<const AppListModel*>(sourceModel());
    return apps && apps->matches(sourceRow, m_folded);
}
