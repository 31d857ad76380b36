#include "platform/WholeFileWriter.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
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

// The rule the kernel applies to links when fs.protected_symlinks is on: in a sticky
// folder that everyone may write, only a link of the one who follows it or of the folder's
// owner is followed. `link` is the link's own status.
bool mayFollow(int folder, const struct stat &link)
{
    struct stat status {};
    if (::fstat(folder, &status) != 0)
        return false;
    constexpr mode_t shared = S_ISVTX | S_IWOTH;
    if ((status.st_mode & shared) != shared)
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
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
            if (!mayFollow(folder.get(), status)) {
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

// A new file beside `name` in `folder`, created exclusively (so nothing of anyone else's
// is ever opened), with the permission bits a new file gets under the umask.
int createBeside(int folder, const QByteArray &name, QByteArray &temporary, int &error)
{
    // ".name.XXXXXXXX": hidden, and within the length a name may have.
    const QByteArray stem = name.left(NAME_MAX - 11);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray suffix = QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
        temporary = '.' + stem + '.' + suffix;
        const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

} // namespace

Result check(const QString &path)
{
    Result result;
    destinationOf(path, result);
    return result;
}

Result write(const QString &path, const QByteArray &bytes, std::optional<mode_t> mode, const BeforeReplace &beforeReplace)
{
    Result refused;
    const std::optional<Destination> destination = destinationOf(path, refused);
    if (!destination)
        return refused;
    const int folder = destination->folder.get();

    int error = 0;
    QByteArray temporary;
    const int fd = createBeside(folder, destination->name, temporary, error);
    if (fd < 0)
        return failure(error);
    bool written = true;
    if (mode)
        written = ::fchmod(fd, *mode) == 0;
    else if (destination->exists)
        written = ::fchmod(fd, destination->status.st_mode & 07777) == 0;
    if (!written)
        error = errno;
    written = written && writeAll(fd, bytes, error);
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
    if (::close(fd) != 0 && written) {
        error = errno;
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
