// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* Preloaded into a test process: writes the file-system calls that decide what survives a
 * crash to the file named by ZEVO_TRACE_FILE, one line per call, in the order they
 * returned, fields separated by tabs, names as absolute paths:
 *   open FD PATH FLAGS | close FD | write FD LENGTH | copy FROM TO LENGTH | sync FD RESULT
 *   rename OLD NEW RESULT | link OLD NEW RESULT | unlink PATH RESULT | out TEXT
 * "sync" is fsync or fdatasync (a folder open as FD syncs its entries); "rename" is any of
 * rename, renameat, renameat2 and the renameat2 system call; "out" is a text written to
 * stdout with fputs or fwrite (what zevo-cli reports). Only calls that went through are
 * written for open and write; the others with their result (0 or -1). Preload it before
 * other shims: it hands every call on to the next one. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
static int g_log = -2;

#define REAL(type, name, args)                                                                     \
    static type(*real) args;                                                                       \
    if (!real)                                                                                     \
    real = (type(*) args)dlsym(RTLD_NEXT, name)

static long RawSyscall(long number, long a, long b, long c, long d, long e, long f)
{
    static long (*real)(long, ...);
    if (!real)
        real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return real(number, a, b, c, d, e, f);
}

static void Log(const char* format, ...)
{
    const int saved = errno;
    pthread_mutex_lock(&g_mutex);
    if (g_log == -2) {
        const char* name = getenv("ZEVO_TRACE_FILE");
        g_log = name ? (int)RawSyscall(SYS_openat, AT_FDCWD, (long)name,
                                       O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644, 0, 0)
                     : -1;
    }
    if (g_log >= 0) {
        char line[3 * PATH_MAX];
        va_list args;
        va_start(args, format);
        int length = vsnprintf(line, sizeof line - 1, format, args);
        va_end(args);
        if (length > (int)sizeof line - 2)
            length = (int)sizeof line - 2;
        line[length++] = '\n';
        RawSyscall(SYS_write, g_log, (long)line, length, 0, 0, 0);
    }
    pthread_mutex_unlock(&g_mutex);
    errno = saved;
}

/* `name` as an absolute path: relative to the folder open as `dir` (or the working one). */
static void Resolve(int dir, const char* name, char* out, size_t size)
{
    if (!name) {
        snprintf(out, size, "?");
        return;
    }
    if (name[0] == '/') {
        snprintf(out, size, "%s", name);
        return;
    }
    char link[64];
    char base[PATH_MAX];
    ssize_t got;
    if (dir == AT_FDCWD) {
        got = getcwd(base, sizeof base) ? (ssize_t)strlen(base) : -1;
    } else {
        snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
        got = readlink(link, base, sizeof base - 1);
    }
    if (got < 0)
        got = 0;
    base[got] = 0;
    snprintf(out, size, "%s/%s", base, name);
}

static void LogOpen(int fd, int flags)
{
    if (fd < 0 || fd == g_log)
        return;
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t got = readlink(link, path, sizeof path - 1);
    path[got > 0 ? got : 0] = 0;
    Log("open\t%d\t%s\t%d", fd, path, flags);
}

static int OpenMode(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = OpenMode(flags, args);
    va_end(args);
    REAL(int, "open", (const char*, int, ...));
    const int fd = real(path, flags, mode);
    LogOpen(fd, flags);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = OpenMode(flags, args);
    va_end(args);
    REAL(int, "open64", (const char*, int, ...));
    const int fd = real(path, flags, mode);
    LogOpen(fd, flags);
    return fd;
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = OpenMode(flags, args);
    va_end(args);
    REAL(int, "openat", (int, const char*, int, ...));
    const int fd = real(dir, path, flags, mode);
    LogOpen(fd, flags);
    return fd;
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int mode = OpenMode(flags, args);
    va_end(args);
    REAL(int, "openat64", (int, const char*, int, ...));
    const int fd = real(dir, path, flags, mode);
    LogOpen(fd, flags);
    return fd;
}

int close(int fd)
{
    REAL(int, "close", (int));
    /* Logged first: once closed, the number may be another file's at once. */
    if (fd >= 0 && fd != g_log)
        Log("close\t%d", fd);
    return real(fd);
}

ssize_t write(int fd, const void* data, size_t size)
{
    REAL(ssize_t, "write", (int, const void*, size_t));
    const ssize_t n = real(fd, data, size);
    if (n > 0)
        Log("write\t%d\t%zd", fd, n);
    return n;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    REAL(ssize_t, "pwrite", (int, const void*, size_t, off_t));
    const ssize_t n = real(fd, data, size, at);
    if (n > 0)
        Log("write\t%d\t%zd", fd, n);
    return n;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t at)
{
    REAL(ssize_t, "pwrite64", (int, const void*, size_t, off_t));
    const ssize_t n = real(fd, data, size, at);
    if (n > 0)
        Log("write\t%d\t%zd", fd, n);
    return n;
}

ssize_t copy_file_range(int in, off_t* inAt, int out, off_t* outAt, size_t size, unsigned int flags)
{
    REAL(ssize_t, "copy_file_range", (int, off_t*, int, off_t*, size_t, unsigned int));
    const ssize_t n = real(in, inAt, out, outAt, size, flags);
    if (n > 0)
        Log("copy\t%d\t%d\t%zd", in, out, n);
    return n;
}

int fsync(int fd)
{
    REAL(int, "fsync", (int));
    const int result = real(fd);
    Log("sync\t%d\t%d", fd, result);
    return result;
}

int fdatasync(int fd)
{
    REAL(int, "fdatasync", (int));
    const int result = real(fd);
    Log("sync\t%d\t%d", fd, result);
    return result;
}

static void LogTwoNames(const char* what, int oldDir, const char* oldPath, int newDir,
                        const char* newPath, long result)
{
    char from[PATH_MAX];
    char to[PATH_MAX];
    Resolve(oldDir, oldPath, from, sizeof from);
    Resolve(newDir, newPath, to, sizeof to);
    Log("%s\t%s\t%s\t%ld", what, from, to, result);
}

int rename(const char* oldPath, const char* newPath)
{
    REAL(int, "rename", (const char*, const char*));
    const int result = real(oldPath, newPath);
    LogTwoNames("rename", AT_FDCWD, oldPath, AT_FDCWD, newPath, result);
    return result;
}

int renameat(int oldDir, const char* oldPath, int newDir, const char* newPath)
{
    REAL(int, "renameat", (int, const char*, int, const char*));
    const int result = real(oldDir, oldPath, newDir, newPath);
    LogTwoNames("rename", oldDir, oldPath, newDir, newPath, result);
    return result;
}

int renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned int flags)
{
    REAL(int, "renameat2", (int, const char*, int, const char*, unsigned int));
    const int result = real(oldDir, oldPath, newDir, newPath, flags);
    LogTwoNames("rename", oldDir, oldPath, newDir, newPath, result);
    return result;
}

long syscall(long number, ...)
{
    va_list args;
    va_start(args, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(args, long);
    va_end(args);
    const long result = RawSyscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
    if (number == SYS_renameat2)
        LogTwoNames("rename", (int)a[0], (const char*)a[1], (int)a[2], (const char*)a[3], result);
    return result;
}

int link(const char* oldPath, const char* newPath)
{
    REAL(int, "link", (const char*, const char*));
    const int result = real(oldPath, newPath);
    LogTwoNames("link", AT_FDCWD, oldPath, AT_FDCWD, newPath, result);
    return result;
}

int linkat(int oldDir, const char* oldPath, int newDir, const char* newPath, int flags)
{
    REAL(int, "linkat", (int, const char*, int, const char*, int));
    const int result = real(oldDir, oldPath, newDir, newPath, flags);
    LogTwoNames("link", oldDir, oldPath, newDir, newPath, result);
    return result;
}

int unlink(const char* path)
{
    REAL(int, "unlink", (const char*));
    char name[PATH_MAX];
    Resolve(AT_FDCWD, path, name, sizeof name);
    const int result = real(path);
    Log("unlink\t%s\t%d", name, result);
    return result;
}

int unlinkat(int dir, const char* path, int flags)
{
    REAL(int, "unlinkat", (int, const char*, int));
    char name[PATH_MAX];
    Resolve(dir, path, name, sizeof name);
    const int result = real(dir, path, flags);
    Log("unlink\t%s\t%d", name, result);
    return result;
}

static void LogOut(FILE* stream, const char* text, size_t size)
{
    if (stream != stdout)
        return;
    /* One line of it, tabs kept: the test knows the line's fields. */
    size_t length = 0;
    while (length < size && text[length] != '\n')
        ++length;
    Log("out\t%.*s", (int)length, text);
}

int fputs(const char* text, FILE* stream)
{
    REAL(int, "fputs", (const char*, FILE*));
    const int result = real(text, stream);
    LogOut(stream, text, strlen(text));
    return result;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    REAL(size_t, "fwrite", (const void*, size_t, size_t, FILE*));
    const size_t result = real(data, size, count, stream);
    LogOut(stream, data, size * count);
    return result;
}
