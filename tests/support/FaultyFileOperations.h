#pragma once

#include "platform/FileOperations.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <functional>

// The real file operations, with failures injected on chosen moves: the Nth move fails with
// an error, something is created at a destination just before the move to it, or another
// process acts in the middle of a move on a file system without RENAME_NOREPLACE.
class FaultyFileOperations : public FileOperations
{
public:
    // Move number `n` (from 1) fails with `error` and changes nothing.
    void failMove(int n, int error = EIO) { m_failures.insert(n, error); }
    // Moves whose source is `from` fail with `error`.
    void failMovesFrom(const QString &from, int error = EIO) { m_failingSources.insert(from, error); }
    // Just before the first move to `destination`, a file is created there.
    void createBefore(const QString &destination) { m_createBefore.insert(destination, true); }

    // Moves take the route of file systems without RENAME_NOREPLACE (FUSE, network file
    // systems), and `meanwhile` runs with the destination's path between the claim of the
    // destination and the rename: the moment another process could slip in.
    void withoutNoReplace(std::function<void(const QString &to)> meanwhile) { m_meanwhile = std::move(meanwhile); }

    int moves() const { return m_moves; }

    int move(const QString &from, const QString &to) override
    {
        ++m_moves;
        if (const auto it = m_failures.constFind(m_moves); it != m_failures.cend())
            return it.value();
        if (const auto it = m_failingSources.constFind(from); it != m_failingSources.cend())
            return it.value();
        if (m_createBefore.value(to)) {
            m_createBefore.insert(to, false);
            QFile intruder(to);
            if (intruder.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                intruder.write("intruder");
        }
        if (m_meanwhile)
            return FileOperations::moveClaimingDestination(QFile::encodeName(from), QFile::encodeName(to),
                                                           [&] { m_meanwhile(to); });
        return FileOperations::move(from, to);
    }

private:
    int m_moves = 0;
    QHash<int, int> m_failures;
    QHash<QString, int> m_failingSources;
    QHash<QString, bool> m_createBefore;
    std::function<void(const QString &)> m_meanwhile;
};
