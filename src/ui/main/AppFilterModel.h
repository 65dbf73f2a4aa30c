#pragma once

#include <QSortFilterProxyModel>

// The apps whose name or folder contains the filter text, compared without case or accents, in
// registry order. A filter of only white space lists every app.
class AppFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit AppFilterModel(QObject* parent = nullptr);

    [[nodiscard]] const QString& filterText() const { return m_text; }
    void setFilterText(const QString& text);
    // Whether the text filters at all (it is not empty once trimmed).
    [[nodiscard]] bool isFiltering() const { return !m_folded.isEmpty(); }

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow,
                                        const QModelIndex& sourceParent) const override;

private:
    QString m_text;
    QString m_folded;
};
