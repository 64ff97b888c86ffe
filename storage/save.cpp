// Saving: the table goes to a new file beside "data.dat", which replaces the
// old one only once every byte is on the disk, so a save that fails half way
// (a full disk) leaves the last good save as it was.
#include "storage/save.hpp"

#include "record/record.hpp"
#include "graphics/frontend.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char file_name[] = "data.dat";
constexpr char cannot_open[] = "Cannot open output file.";
constexpr char cannot_write[] = "Cannot write output file.";

// The longest line: the six longest texts, three spaces, CR LF.
constexpr std::size_t line_longest = 1 + 1 + 29 + 4 + 1 + 9 + 9 + 1 + 2 + 2;

// The file's contents, built before anything is opened.
struct Contents {
    char bytes[table_size * line_longest];
    std::size_t size = 0;

    void add(const char* text)
    {
        const std::size_t length = std::strlen(text);
        std::memcpy(bytes + size, text, length);
        size += length;
    }
};

// One line per entry: num, space, name and godn run together, space, garant
// and proiz run together, space, temper, CR LF.
void format_table(Contents& out)
{
    for (int i = 0; i < number; ++i) {
        const ONE& e = list[i];
        out.add(e.num);
        out.add(" ");
        out.add(e.name);
        out.add(e.godn);
        out.add(" ");
        out.add(e.garant);
        out.add(e.proiz);
        out.add(" ");
        out.add(e.temper);
        out.add("\r\n");
    }
}

bool write_all(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = write(fd, bytes, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// The file a save replaces: "data.dat", or what its chain of symbolic links
// names (a link that leads nowhere names the file to create).
void resolve_links(char (&path)[PATH_MAX])
{
    std::strcpy(path, file_name);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode))
            return;
        char link[PATH_MAX];
        const ssize_t length = readlink(path, link, sizeof link - 1);
        if (length < 0)
            return;
        link[length] = '\0';
        if (link[0] == '/') {
            std::strcpy(path, link);
        } else {
            // Relative to the directory of the link itself.
            char* slash = std::strrchr(path, '/');
            const std::size_t dir_length = slash ? static_cast<std::size_t>(slash - path + 1) : 0;
            if (dir_length + static_cast<std::size_t>(length) >= sizeof path)
                return;
            std::memcpy(path + dir_length, link, static_cast<std::size_t>(length) + 1);
        }
    }
}

// Writes over the file where it stands, truncating it first: for a directory
// that takes no new file, and for what is not a regular file (a device, a pipe).
void save_in_place(const char* path, const Contents& contents)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        gfx::show_message(cannot_open);
        return;
    }
    bool ok = write_all(fd, contents.bytes, contents.size);
    struct stat info;
    if (ok && fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        ok = fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    if (!ok)
        gfx::show_message(cannot_write);
}

// Makes the rename itself last: syncs the directory that holds `path`.
void sync_directory_of(const char* path)
{
    char dir[PATH_MAX];
    std::strcpy(dir, path);
    char* slash = std::strrchr(dir, '/');
    if (!slash)
        std::strcpy(dir, ".");
    else
        slash[slash == dir ? 1 : 0] = '\0';
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

mode_t current_umask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

void savelist()
{
    static Contents contents;
    contents.size = 0;
    format_table(contents);

    char target[PATH_MAX];
    resolve_links(target);

    struct stat old;
    const bool exists = stat(target, &old) == 0;
    // Only a file that is not there yet may be created; a link that leads
    // round in a loop (or past what cannot be searched) cannot be opened, and
    // the temporary file must not be renamed over the link.
    if (!exists && errno != ENOENT) {
        gfx::show_message(cannot_open);
        return;
    }
    if (exists && S_ISDIR(old.st_mode)) {
        gfx::show_message(cannot_open);
        return;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        save_in_place(target, contents);
        return;
    }

    // A write-protected data.dat stays as it is: replacing it through the
    // directory would get round the protection.
    if (exists && access(target, W_OK) != 0) {
        gfx::show_message(cannot_open);
        return;
    }

    char temp[PATH_MAX];
    if (std::strlen(target) + sizeof ".XXXXXX" > sizeof temp) {
        gfx::show_message(cannot_open);
        return;
    }
    std::strcpy(temp, target);
    std::strcat(temp, ".XXXXXX");
    const int fd = mkstemp(temp);
    if (fd < 0) {
        // A directory that takes no new file may still hold a writable
        // data.dat (checked above).
        if ((errno == EACCES || errno == EPERM) && exists)
            save_in_place(target, contents);
        else
            gfx::show_message(cannot_open);
        return;
    }

    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~current_umask());
    bool ok = fchmod(fd, mode) == 0;
    ok = ok && write_all(fd, contents.bytes, contents.size);
    ok = ok && fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    if (!ok) {
        unlink(temp);
        gfx::show_message(cannot_write);
        return;
    }
    if (rename(temp, target) != 0) {
        unlink(temp);
        gfx::show_message(cannot_open);
        return;
    }
    sync_directory_of(target);
}
