/*
 * Holds one availability callback for the whole process, with a mutex around its replacement and
 * its copying.
 */
#include "model/AINaming.h"

#include <QMutex>

namespace AINaming {
namespace {

QMutex sourceMutex;
std::function<bool()> &source()
{
    static std::function<bool()> registered;
    return registered;
}

} // namespace

bool isAvailable()
{
    std::function<bool()> read;
    {
        QMutexLocker lock(&sourceMutex);
        read = source();
    }
    // Called after the lock is released, so a source may itself use this namespace without
    // deadlock.
    return read && read();
}

void setAvailabilitySource(std::function<bool()> newSource)
{
    QMutexLocker lock(&sourceMutex);
    source() = std::move(newSource);
}

} // namespace AINaming
