#include "platform/WholeFileWriter.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace WholeFileWriter {

namespace {

// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

// An open file descriptor, closed when it goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
};

Result failure(int error)
{
    return {error, QString::fromLocal8Bit(std::strerror(error)), false};
}

Result notRegular(int error)
{
    // Never written over: a folder, a pipe, a socket or a device is not ours to replace.
    return {error, QStringLiteral("it is not a regular file"), false};
}

// Where an opened folder is, for a message; empty when the system does not say.
QByteArray pathOf(int folder)
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(folder);
    const ssize_t length = ::readlink(link.constData(), path.data(), size_t(path.size()));
    if (length <= 0 || length >= path.size())
        return {};
    path.truncate(length);
    return path;
}

// A link is followed only when it is the user's own or root's, wherever it stands: a link
// another user made (in a folder of theirs that everyone may write, sticky or not, or in
// one of the user's own) could lead the save to any file of the user's. `link` is the
// link's own status.
bool mayFollow(const struct stat &link)
{
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

// Where the contents go: a name inside a folder held open, and what is there now.
struct Destination
{
    Descriptor folder; // opened as a path only: names are looked up and made in it
    QByteArray name;
    bool exists = false;
    struct stat status {}; // of the item at the name, when it exists
};

void pushNames(std::deque<QByteArray> &names, const QByteArray &path)
{
    const QList<QByteArray> parts = path.split('/');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (!it->isEmpty())
            names.push_front(*it);
    }
}

// Follows `path` one name at a time, as the kernel resolves it (".." is the parent of the
// folder actually reached), judging each link in the folder that holds it. Every lookup
// is made in a folder already opened, so what was judged is what is used.
std::optional<Destination> resolve(const QByteArray &path, Result &result)
{
    std::deque<QByteArray> names;
    pushNames(names, path);
    bool wantsFolder = path.endsWith('/');
    Descriptor folder(::open(path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        result = failure(errno);
        return std::nullopt;
    }
    if (names.empty()) {
        result = notRegular(EISDIR); // "/" itself
        return std::nullopt;
    }
    int links = 0;
    while (!names.empty()) {
        const QByteArray name = names.front();
        names.pop_front();
        const bool last = names.empty();
        // Opened as itself, a link included, so that the status judged is the item's own. A
        // folder on the way is asked for as a folder first: only that mounts a volume that
        // is mounted on first use (autofs); a link then fails and is opened as a link.
        Descriptor item;
        if (!last)
            item = Descriptor(::openat(folder.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!item.valid() && (last || errno == ENOTDIR))
            item = Descriptor(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!item.valid()) {
            if (errno == ENOENT && last && !wantsFolder) {
                Destination destination;
                destination.folder = std::move(folder);
                destination.name = name;
                return destination;
            }
            result = failure(errno == ENOENT && last ? EISDIR : errno);
            return std::nullopt;
        }
        struct stat status {};
        if (::fstat(item.get(), &status) != 0) {
            result = failure(errno);
            return std::nullopt;
        }
        if (S_ISLNK(status.st_mode)) {
            if (!mayFollow(status)) {
                // The name the caller gave when that is the link, else where the link is.
                QByteArray where = name;
                if (links > 0 || !last) {
                    const QByteArray folderPath = pathOf(folder.get());
                    if (!folderPath.isEmpty())
                        where = (folderPath == "/" ? QByteArray() : folderPath) + '/' + name;
                }
                result.error = EACCES;
                result.reason = QStringLiteral("\u201C%1\u201D is a link made by another user").arg(QFile::decodeName(where));
                result.refusedLink = true;
                return std::nullopt;
            }
            if (++links > maxLinks) {
                result = failure(ELOOP);
                return std::nullopt;
            }
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlinkat(item.get(), "", target.data(), size_t(target.size()));
            if (length < 0 || length >= target.size()) {
                result = failure(length < 0 ? errno : ENAMETOOLONG);
                return std::nullopt;
            }
            target.truncate(length);
            if (target.isEmpty()) {
                result = failure(ENOENT);
                return std::nullopt;
            }
            if (target.startsWith('/')) {
                folder = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!folder.valid()) {
                    result = failure(errno);
                    return std::nullopt;
                }
            }
            if (last && target.endsWith('/'))
                wantsFolder = true;
            pushNames(names, target);
            if (names.empty()) {
                result = notRegular(EISDIR); // a link to "/"
                return std::nullopt;
            }
            continue;
        }
        if (last) {
            if (wantsFolder && !S_ISDIR(status.st_mode)) {
                result = failure(ENOTDIR);
                return std::nullopt;
            }
            Destination destination;
            destination.folder = std::move(folder);
            destination.name = name;
            destination.exists = true;
            destination.status = status;
            return destination;
        }
        if (!S_ISDIR(status.st_mode)) {
            result = failure(ENOTDIR);
            return std::nullopt;
        }
        folder = std::move(item);
    }
    result = failure(ENOENT); // not reached: the last name always returns
    return std::nullopt;
}

// The path's destination when a write there may go ahead.
std::optional<Destination> destinationOf(const QString &path, Result &result)
{
    const QByteArray given = QFile::encodeName(path);
    if (given.isEmpty() || given.contains('\0')) {
        result = failure(EINVAL);
        return std::nullopt;
    }
    std::optional<Destination> destination = resolve(given, result);
    if (destination && destination->exists && !S_ISREG(destination->status.st_mode)) {
        result = notRegular(S_ISDIR(destination->status.st_mode) ? EISDIR : EINVAL);
        return std::nullopt;
    }
    return destination;
}

bool writeAll(int fd, const QByteArray &bytes, int &error)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (written == 0) {
            error = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// ".name.XXXXXXXX": the name of a new file beside `name`, hidden, and within the length a
// name may have; the suffix is eight lowercase hexadecimal digits.
constexpr qsizetype suffixLength = 8;

QByteArray stemOf(const QByteArray &name)
{
    return '.' + name.left(NAME_MAX - 11) + '.';
}

// Whether `entry` is a name createBeside() makes beside the file that `stem` (its
// stemOf()) stands for, and nothing else.
bool isTemporaryOf(const QByteArray &entry, const QByteArray &stem)
{
    if (entry.size() != stem.size() + suffixLength || !entry.startsWith(stem))
        return false;
    for (qsizetype i = stem.size(); i < entry.size(); ++i) {
        const char c = entry.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A new file beside `name` in `folder`, created exclusively (so nothing of anyone else's
// is ever opened) and readable by the user alone until it is whole. It is locked while it
// is written, so that another save of the same file never takes it for one left by a
// killed save.
int createBeside(int folder, const QByteArray &name, QByteArray &temporary, int &error)
{
    const QByteArray stem = stemOf(name);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray suffix =
            QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(suffixLength, '0');
        temporary = stem + suffix;
        const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            // A volume that has no locks (some network ones) still gets the file: its age
            // alone then keeps it from being taken for a stale one, and no save can lock it.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// Older than this, a new file that no save holds locked was left by a save that was
// killed (or by a machine that stopped) before it could rename or remove it.
constexpr time_t staleAfterSeconds = 60;

// Removes the new files that killed saves of `name` left in `folder`, a folder the
// program alone writes. Only a regular file of the user's with exactly the name a save makes,
// untouched for over a minute and locked by no save, is removed; whatever cannot be
// looked at is left. It never keeps the save from going ahead.
void removeStaleTemporaries(int folder, const QByteArray &name)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    const QByteArray stem = stemOf(name);
    const auto stale = [](const struct stat &status) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return status.st_mtim.tv_sec < now.tv_sec - staleAfterSeconds;
    };
    const auto candidate = [&stale](const struct stat &status) {
        return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && stale(status);
    };
    while (const struct dirent *entry = ::readdir(entries)) {
        const QByteArray found(entry->d_name);
        if (!isTemporaryOf(found, stem))
            continue;
        struct stat status {};
        if (::fstatat(listed, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !candidate(status))
            continue;
        const Descriptor file(
            ::openat(listed, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.valid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a save is writing it (or it cannot be locked, so it might be)
        // Looked at again under the lock: the same file is still at the name, and still
        // untouched (a save that took it up meanwhile holds the lock until it is renamed).
        struct stat locked {};
        struct stat atName {};
        if (::fstat(file.get(), &locked) != 0 || !candidate(locked)
            || ::fstatat(listed, entry->d_name, &atName, AT_SYMLINK_NOFOLLOW) != 0
            || atName.st_dev != locked.st_dev || atName.st_ino != locked.st_ino)
            continue;
        ::unlinkat(listed, entry->d_name, 0);
    }
    ::closedir(entries);
}

// The permission bits for a new file: what the umask leaves of read and write for all.
mode_t newFileMode()
{
    // Read where the process keeps it: setting the umask to learn it would change it for
    // a moment for every thread. Without /proc the file stays the user's own.
    mode_t mask = 077;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    return 0666 & ~mask;
}

// The permission bits the written file gets: those asked for, else those of the file it
// replaces when that is the user's own, else those of a new file. Never a set-user,
// set-group or sticky bit, and never the bits another user gave a file of theirs.
mode_t finalMode(const Destination &destination, std::optional<mode_t> mode)
{
    if (mode)
        return *mode & 0777;
    if (destination.exists && destination.status.st_uid == ::geteuid())
        return destination.status.st_mode & 0777;
    return newFileMode();
}

} // namespace

Result check(const QString &path)
{
    Result result;
    destinationOf(path, result);
    return result;
}

Result write(const QString &path, const QByteArray &bytes, std::optional<mode_t> mode, const BeforeReplace &beforeReplace,
             Leftovers leftovers)
{
    Result refused;
    const std::optional<Destination> destination = destinationOf(path, refused);
    if (!destination)
        return refused;
    const int folder = destination->folder.get();
    if (leftovers == Leftovers::removeStale)
        removeStaleTemporaries(folder, destination->name);

    int error = 0;
    QByteArray temporary;
    Descriptor file(createBeside(folder, destination->name, temporary, error));
    if (!file.valid())
        return failure(error);
    const int fd = file.get();
    // A volume that sets the modes itself (FAT, some network ones) shows other bits than
    // those asked for, and may refuse a change of them: the file then has the volume's.
    struct stat created {};
    const bool keepsModes = ::fstat(fd, &created) == 0 && (created.st_mode & 07777) == 0600;
    bool written = writeAll(fd, bytes, error);
    // The disk may report a full volume only when the data is flushed to it.
    if (written && ::fsync(fd) != 0) {
        error = errno;
        written = false;
    }
    struct stat result {};
    if (written && ::fstat(fd, &result) != 0) {
        error = errno;
        written = false;
    } else if (written && result.st_size != off_t(bytes.size())) {
        error = EIO; // the file holds other than what was written
        written = false;
    }
    if (!written) {
        ::unlinkat(folder, temporary.constData(), 0);
        return failure(error);
    }
    if (beforeReplace && !beforeReplace()) {
        ::unlinkat(folder, temporary.constData(), 0);
        Result superseded = failure(EAGAIN);
        superseded.reason = QStringLiteral("the file changed while it was being saved");
        superseded.superseded = true;
        return superseded;
    }
    // Whole and about to replace the old file: only now may others read it, if its mode
    // lets them. The lock stays with a second descriptor until the rename, while the first
    // is closed here, where some file systems report a failed write.
    const Descriptor lock(::dup(fd));
    if (::fchmod(fd, finalMode(*destination, mode)) != 0 && keepsModes) {
        error = errno;
        written = false;
    }
    if (::close(file.release()) != 0 && written) {
        error = errno;
        written = false;
    }
    if (!written) {
        ::unlinkat(folder, temporary.constData(), 0);
        return failure(error);
    }
    // A rename replaces whatever stands at the name and never writes through it: a link
    // planted there since the walk is replaced (or, in a sticky folder, the rename is
    // refused), never followed.
    if (::renameat(folder, temporary.constData(), folder, destination->name.constData()) != 0) {
        error = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        return failure(error);
    }
    // The new name itself is made durable with its folder; a folder that cannot be synced
    // (some file systems refuse) changes nothing about the file just written.
    const Descriptor synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.valid())
        ::fsync(synced.get());
    return {};
}

} // namespace WholeFileWriter
