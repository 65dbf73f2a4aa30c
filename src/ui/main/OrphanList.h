#pragma once

#include "core/RunningRecord.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppStore;

// The lines of the orphan banner, one per record: a running dot, the app's name (its id when no
// registered app has it), the command shortened in the middle, and at the trailing edge its pid
// and since when it runs. Painted, so that a long list stays one widget.
class OrphanList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int indent = 26;
    static constexpr int dotSize = 7;
    static constexpr int spacing = 8;

    explicit OrphanList(AppStore* store, QWidget* parent = nullptr);

    void setRecords(QList<RunningRecord> records);
    [[nodiscard]] const QList<RunningRecord>& records() const { return m_records; }

    // What a line says about its record, in the order shown.
    [[nodiscard]] QString name(const RunningRecord& record) const;
    [[nodiscard]] static QString since(const RunningRecord& record);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] int lineHeight() const;
    void describe();

    QPointer<AppStore> m_store;
    QList<RunningRecord> m_records;
};
