#pragma once

#include "session/TaskRunner.h"
#include "window/files/NameColumns.h"

#include <QFont>
#include <QObject>

#include <optional>

// Keeps the needs of the file table's name columns (NameColumns::measure) up to date as
// rows arrive. A short list is measured at once; a longer one costs the window's thread
// too much (a few microseconds a name) and is measured off it, one measure at a time:
// rows that arrive meanwhile are measured when the running measure ends, so a list that
// fills in steps is measured as it fills.
class NameColumnGauge final : public QObject
{
    Q_OBJECT

public:
    // Lists up to this long are measured on the window's thread (a few milliseconds).
    static constexpr qsizetype measuredAtOnce = 500;

    explicit NameColumnGauge(TaskRunner &runner, QObject *parent = nullptr);
    ~NameColumnGauge() override;

    // The needs of the rows last measured; none before the first measure and for no rows.
    const std::optional<NameColumns::Needs> &needs() const { return m_needs; }
    // Whether a measure runs off the window's thread.
    bool isMeasuring() const { return m_running.has_value(); }

    // Measures these rows in this font.
    void measure(const QList<RenameRow> &rows, const QFont &font);

signals:
    // needs() changed.
    void changed();

private:
    void start();
    void dropWaiting();
    void apply(const std::optional<NameColumns::Needs> &needs);

    TaskRunner &m_runner;
    std::optional<NameColumns::Needs> m_needs;
    // The measure running off the window's thread, and the rows to measure once it ends.
    std::optional<CancelToken> m_running;
    std::optional<QList<RenameRow>> m_waiting;
    QFont m_font;
    // False once the gauge is gone: a measure that ends later is dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
