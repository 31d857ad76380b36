#include "window/files/NameColumnGauge.h"

#include "session/BackgroundFree.h"
#include "session/TaskRunner.h"

NameColumnGauge::NameColumnGauge(TaskRunner &runner, QObject *parent) : QObject(parent), m_runner(runner) {}

NameColumnGauge::~NameColumnGauge()
{
    *m_alive = false;
    if (m_running)
        m_running->cancel();
    dropWaiting();
}

void NameColumnGauge::measure(const QList<RenameRow> &rows, const QFont &font)
{
    // A running measure of an older font is of no use.
    if (m_running && !(font == m_font))
        m_running->cancel();
    m_font = font;
    if (rows.size() <= measuredAtOnce) {
        // At most a few milliseconds: the columns are right from the first paint. A
        // running measure is of older rows.
        if (m_running)
            m_running->cancel();
        dropWaiting();
        apply(NameColumns::measure(rows, font, CancelToken()));
        return;
    }
    dropWaiting();
    m_waiting = rows;
    if (!m_running)
        start();
}

void NameColumnGauge::dropWaiting()
{
    // The controller has let go of these rows by now: the last hold on 100,000 rows is
    // not let go here, where freeing them would hold up the window.
    if (m_waiting)
        freeInBackground(*std::exchange(m_waiting, std::nullopt));
}

void NameColumnGauge::start()
{
    auto result = std::make_shared<std::optional<NameColumns::Needs>>();
    // A font of its own: a copy would share its cache of font engines with the window's
    // fonts, which the other thread would load anew for itself.
    QFont font;
    font.fromString(m_font.toString());
    m_running = m_runner.start(
        [rows = *std::exchange(m_waiting, std::nullopt), font, result](const CancelToken &token) {
            *result = NameColumns::measure(rows, font, token);
        },
        [this, alive = m_alive, result](const CancelToken &token) {
            if (!*alive)
                return;
            m_running.reset();
            // Rows that arrived meanwhile are measured next; until then the columns follow
            // the rows measured so far.
            if (!token.isCancelled())
                apply(*result);
            if (m_waiting)
                start();
        });
}

void NameColumnGauge::apply(const std::optional<NameColumns::Needs> &needs)
{
    if (needs == m_needs)
        return;
    m_needs = needs;
    emit changed();
}
