// atomicFile: temporary files beside the target, then rename or link.
#include "atomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

int (*hardLink)(const char* from, const char* to) = ::link;

namespace {
// A name beside path that no other file has, for a file created only if new.
// Screenshots (main thread) and landscapes (the writer's thread) count together.
std::string temporaryName(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    unsigned long mix = (unsigned long)(now) ^ ((unsigned long)getpid() << 16) ^
                        (++counter * 7919ul) ^ attempt;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06lx", mix & 0xFFFFFFul);
    return path + suffix;
}

// Creates a new file, never opening an existing one. Mode 0666 lets the kernel
// apply the umask, so the file gets the usual permissions of a new file.
int createNew(const std::string& name)
{
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

std::string cannotWrite(const std::string& path, const std::string& reason)
{
    return "cannot write '" + path + "': " + reason;
}

// Writes the contents into a fresh temporary file named after stem; returns
// its name, or "" with reason set (and nothing left on disk).
std::string writeTemporary(const std::string& stem, const contentWriter& write, std::string& reason)
{
    std::string name;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; attempt++) {
        name = temporaryName(stem, attempt);
        fd = createNew(name);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        reason = std::strerror(errno);
        return "";
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        reason = std::strerror(errno);
        close(fd);
        unlink(name.c_str());
        return "";
    }
    errno = 0;
    bool written = false;
    try {
        written = write(file, reason);
    } catch (...) {
        // Out of memory or threads while encoding: no half-written file stays behind.
        std::fclose(file);
        unlink(name.c_str());
        throw;
    }
    if (written && std::ferror(file)) {
        written = false;
        reason = std::strerror(errno ? errno : EIO);
    }
    bool flushed = std::fflush(file) == 0 && fsync(fd) == 0;
    if (written && !flushed)
        reason = std::strerror(errno);
    bool closed = std::fclose(file) == 0;
    if (written && flushed && !closed)
        reason = std::strerror(errno);
    if (!(written && flushed && closed)) {
        unlink(name.c_str());
        return "";
    }
    return name;
}

std::string numberedName(const std::string& prefix, int number, const std::string& suffix)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return prefix + "-" + digits + suffix;
}

enum claimResult { claimed, taken, failed };

bool noHardLinks(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV ||
           error == EMLINK || error == ENOSYS;
}

// Takes the name only if no file has it. link() gives the temporary file the
// name and never replaces one; where the file system has no hard links
// (linksWork turns false), the name is reserved with an exclusive create, and
// the temporary file is renamed over it once every name of the set is held.
claimResult claimName(const std::string& temporary, const std::string& name, bool& linksWork,
                      std::string& reason)
{
    if (linksWork) {
        if (hardLink(temporary.c_str(), name.c_str()) == 0)
            return claimed;
        if (errno == EEXIST)
            return taken;
        if (!noHardLinks(errno)) {
            reason = std::strerror(errno);
            return failed;
        }
        linksWork = false;
    }
    int fd = createNew(name);
    if (fd < 0) {
        if (errno == EEXIST)
            return taken;
        reason = std::strerror(errno);
        return failed;
    }
    close(fd);
    return claimed;
}

void removeAll(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (!name.empty())
            unlink(name.c_str());
}

std::vector<std::string> writeNumberedRange(const std::string& prefix,
                                            const std::vector<numberedPart>& parts, int first,
                                            int last, std::string& error);
}

bool writeWholeFile(const std::string& path, const contentWriter& write, std::string& error)
{
    std::string reason;
    std::string temporary = writeTemporary(path, write, reason);
    if (!temporary.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        unlink(temporary.c_str());
        temporary.clear();
    }
    if (temporary.empty()) {
        error = cannotWrite(path, reason);
        return false;
    }
    return true;
}

std::vector<std::string> writeNumberedFiles(const std::string& prefix,
                                            const std::vector<numberedPart>& parts,
                                            std::string& error)
{
    std::vector<std::string> saved = writeNumberedRange(prefix, parts, 1, 9999, error);
    if (saved.empty() && error.empty())
        error = cannotWrite(numberedName(prefix, 9999, parts.empty() ? "" : parts[0].suffix),
                            "every number is taken");
    return saved;
}

std::vector<std::string> writeNumberedSet(const std::string& prefix,
                                          const std::vector<stemPart>& parts, std::string& error)
{
    for (int number = 1; number <= 9999; number++) {
        const std::string stem = numberedName(prefix, number, "");
        bool free = true;
        struct stat info;
        for (const stemPart& part : parts)
            free = free && lstat((stem + part.suffix).c_str(), &info) != 0;
        if (!free)
            continue;
        std::vector<numberedPart> bound;
        for (const stemPart& part : parts)
            bound.push_back({part.suffix, [&part, stem](std::FILE* file, std::string& reason) {
                                 return part.write(file, stem, reason);
                             }});
        // Another program may take the number meanwhile: then the next one is tried.
        std::vector<std::string> saved = writeNumberedRange(prefix, bound, number, number, error);
        if (!saved.empty() || !error.empty())
            return saved;
    }
    error = cannotWrite(numberedName(prefix, 9999, parts.empty() ? "" : parts[0].suffix),
                        "every number is taken");
    return {};
}

namespace {
// As writeNumberedFiles over the numbers first..last; nothing saved and no
// error when every one of them is taken.
std::vector<std::string> writeNumberedRange(const std::string& prefix,
                                            const std::vector<numberedPart>& parts, int first,
                                            int last, std::string& error)
{
    std::vector<std::string> temporaries;
    std::string reason;
    for (const numberedPart& part : parts) {
        try {
            temporaries.push_back(writeTemporary(prefix, part.write, reason));
        } catch (...) {
            removeAll(temporaries);   // the parts already written, before passing it on
            throw;
        }
        if (temporaries.back().empty()) {
            error = cannotWrite(numberedName(prefix, 1, part.suffix), reason);
            removeAll(temporaries);
            return {};
        }
    }
    std::vector<std::string> saved;
    bool linksWork = true;
    for (int number = first; number <= last && saved.empty() && error.empty(); number++) {
        std::vector<std::string> names;
        claimResult result = claimed;
        for (std::size_t k = 0; k < parts.size() && result == claimed; k++) {
            std::string name = numberedName(prefix, number, parts[k].suffix);
            result = claimName(temporaries[k], name, linksWork, reason);
            if (result == claimed)
                names.push_back(name);
            else if (result == failed)
                error = cannotWrite(name, reason);
        }
        if (result == claimed && !linksWork)
            for (std::size_t k = 0; k < names.size() && result == claimed; k++)
                if (std::rename(temporaries[k].c_str(), names[k].c_str()) != 0) {
                    error = cannotWrite(names[k], std::strerror(errno));
                    result = failed;
                }
        if (result == claimed)
            saved = names;
        else
            removeAll(names);   // ours, made a moment ago: the number is not free for all
    }
    removeAll(temporaries);   // the saved names keep their own links to the contents
    return saved;
}
}

const char* const tooLarge = "too large";

bool readWholeFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& problem)
{
    bytes.clear();
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat status;
    bool ok = fstat(fd, &status) == 0;
    if (!ok)
        problem = std::strerror(errno);
    else if (!S_ISREG(status.st_mode)) {
        problem = "not a regular file";
        ok = false;
    }
    if (ok)
        bytes.reserve(std::min<std::size_t>(std::size_t(status.st_size), limit));
    char buffer[1 << 16];
    while (ok) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (bytes.size() + std::size_t(got) > limit) {
            problem = tooLarge;
            ok = false;
        } else {
            bytes.append(buffer, std::size_t(got));
        }
    }
    close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}
