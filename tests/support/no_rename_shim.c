// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* Preloaded into a test process: a file system that can neither rename without replacing
 * nor link, as some network and FUSE file systems are. renameat2 (also through syscall)
 * says EINVAL, link and linkat say EPERM; everything else goes through.
 * With ZEVO_SHIM_INTERRUPT_COPY set, copy_file_range copies half of what it is asked and
 * then raises SIGINT: a Ctrl-C in the middle of the copy such a file system needs. Where
 * the handler runs later (a sanitizer delivers signals at its own points), the copy fails
 * instead of going on.
 * With ZEVO_SHIM_NFS_FLOCK set, flock takes an exclusive lock only on a file open for
 * writing (EBADF otherwise), as on NFS, where flock is done with fcntl locks.
 * With ZEVO_SHIM_NO_GETRANDOM set, getrandom says ENOSYS, as on kernels before 3.17 and in
 * sandboxes that filter it.
 * With ZEVO_SHIM_NO_RENAME set, plain rename and renameat say EPERM too: a file system where
 * a file can only be copied to a new name.
 * With ZEVO_SHIM_FAIL_SYNC set, fsync and fdatasync say EIO: a device that lost the data. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

long syscall(long number, ...)
{
    va_list args;
    va_start(args, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(args, long);
    va_end(args);
    if (number == SYS_renameat2) {
        errno = EINVAL;
        return -1;
    }
    static long (*real)(long, ...);
    if (!real)
        real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
              unsigned int flags)
{
    (void)olddirfd, (void)oldpath, (void)newdirfd, (void)newpath, (void)flags;
    errno = EINVAL;
    return -1;
}

int link(const char* oldpath, const char* newpath)
{
    (void)oldpath, (void)newpath;
    errno = EPERM;
    return -1;
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags)
{
    (void)olddirfd, (void)oldpath, (void)newdirfd, (void)newpath, (void)flags;
    errno = EPERM;
    return -1;
}

ssize_t copy_file_range(int fdIn, off_t* offIn, int fdOut, off_t* offOut, size_t length,
                        unsigned int flags)
{
    static ssize_t (*real)(int, off_t*, int, off_t*, size_t, unsigned int);
    if (!real)
        real = (ssize_t(*)(int, off_t*, int, off_t*, size_t, unsigned int))dlsym(RTLD_NEXT,
                                                                                 "copy_file_range");
    if (!getenv("ZEVO_SHIM_INTERRUPT_COPY") || length < 2)
        return real(fdIn, offIn, fdOut, offOut, length, flags);
    real(fdIn, offIn, fdOut, offOut, length / 2, flags);
    raise(SIGINT);
    errno = EIO;
    return -1;
}

int flock(int fd, int operation)
{
    static int (*real)(int, int);
    if (!real)
        real = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    if (getenv("ZEVO_SHIM_NFS_FLOCK") && (operation & LOCK_EX)
        && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return real(fd, operation);
}

ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
    static ssize_t (*real)(void*, size_t, unsigned int);
    if (!real)
        real = (ssize_t(*)(void*, size_t, unsigned int))dlsym(RTLD_NEXT, "getrandom");
    if (getenv("ZEVO_SHIM_NO_GETRANDOM")) {
        errno = ENOSYS;
        return -1;
    }
    return real(buffer, length, flags);
}

int rename(const char* oldpath, const char* newpath)
{
    static int (*real)(const char*, const char*);
    if (!real)
        real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (getenv("ZEVO_SHIM_NO_RENAME")) {
        errno = EPERM;
        return -1;
    }
    return real(oldpath, newpath);
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath)
{
    static int (*real)(int, const char*, int, const char*);
    if (!real)
        real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    if (getenv("ZEVO_SHIM_NO_RENAME")) {
        errno = EPERM;
        return -1;
    }
    return real(olddirfd, oldpath, newdirfd, newpath);
}

static int FailedSync(void)
{
    errno = EIO;
    return -1;
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return getenv("ZEVO_SHIM_FAIL_SYNC") ? FailedSync() : real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    return getenv("ZEVO_SHIM_FAIL_SYNC") ? FailedSync() : real(fd);
}
