// kv_powercut_fs IMAGE MOUNTPOINT
//
// Serves IMAGE as the one file MOUNTPOINT/<name of IMAGE>, the way a stick with a volatile
// write cache would: every write waits in memory until a flush (fsync, or a close) reaches
// it, and only then goes to IMAGE, which is fdatasync-ed. Reads see the cache over IMAGE.
//
// Commands, one a line on standard input:
//   cut [SEED]  the power goes: what no flush reached is lost (with a SEED other than 0, a
//               random half of it reaches IMAGE anyway, as writes reordered between flushes
//               would), and from then on every request fails with EIO. Answers
//               "cut LOST KEPT" (blocks) once IMAGE holds all it will ever hold.
//   stop        unmounts and exits; so does the end of standard input.
// Prints "ready" once mounted. Must be run as a process of its own: it never touches what
// is mounted on top of it, or it could wait on its own writeback.
#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef PR_SET_IO_FLUSHER
#define PR_SET_IO_FLUSHER 57
#endif

namespace {

constexpr uint64_t kBlock = 4096;

struct Layer {
    std::string name;  // "/" + the image's file name
    std::string mountPoint;
    int image = -1;
    uint64_t size = 0;
    std::mutex lock;
    std::map<uint64_t, std::vector<char>> dirty;  // block number -> its bytes, not yet flushed
    bool cut = false;
    fuse* fs = nullptr;
};

Layer layer;

bool isFile(const char* path)
{
    return layer.name == path;
}

// Why a request on path is not served (with the lock held), or 0.
int refusal(const char* path)
{
    return !isFile(path) ? -ENOENT : layer.cut ? -EIO : 0;
}

// Reads what the image holds now; past its end reads as zeros.
bool readImage(char* out, uint64_t len, uint64_t off)
{
    std::memset(out, 0, len);
    while (len > 0 && off < layer.size) {
        const ssize_t n = pread(layer.image, out, len, off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        out += n;
        off += n;
        len -= n;
    }
    return true;
}

bool writeImage(const char* data, uint64_t len, uint64_t off)
{
    while (len > 0) {
        const ssize_t n = pwrite(layer.image, data, len, off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        off += n;
        len -= n;
    }
    return true;
}

// Calls piece(block, offset in it, offset in the range, length) for each block the range
// [off, off + len) touches, in order, while it answers true.
template <typename Piece>
bool eachBlock(uint64_t off, uint64_t len, Piece piece)
{
    for (uint64_t b = off / kBlock; b * kBlock < off + len; ++b) {
        const uint64_t from = std::max(off, b * kBlock), to = std::min(off + len, (b + 1) * kBlock);
        if (!piece(b, from - b * kBlock, from - off, to - from))
            return false;
    }
    return true;
}

// Called with the lock held.
int persist()
{
    for (const auto& [block, bytes] : layer.dirty)
        if (!writeImage(bytes.data(), std::min(kBlock, layer.size - block * kBlock), block * kBlock))
            return -EIO;
    layer.dirty.clear();
    return fdatasync(layer.image) == 0 ? 0 : -EIO;
}

void* init(fuse_conn_info* conn, fuse_config* cfg)
{
    // Every write of the loop driver must reach this process as it happens.
    conn->want &= ~FUSE_CAP_WRITEBACK_CACHE;
    cfg->direct_io = 0;
    cfg->kernel_cache = 0;
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    return nullptr;
}

int getattr(const char* path, struct stat* st, fuse_file_info*)
{
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (!isFile(path))
        return -ENOENT;
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = off_t(layer.size);
    st->st_blksize = kBlock;
    st->st_blocks = off_t((layer.size + 511) / 512);
    return 0;
}

int readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOTDIR;
    fill(buf, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buf, "..", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buf, layer.name.c_str() + 1, nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int open(const char* path, fuse_file_info* fi)
{
    std::lock_guard<std::mutex> g(layer.lock);
    if (const int e = refusal(path))
        return e;
    fi->direct_io = 0;
    fi->keep_cache = 0;
    return 0;
}

int read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info*)
{
    std::lock_guard<std::mutex> g(layer.lock);
    if (const int e = refusal(path))
        return e;
    const uint64_t off = uint64_t(offset);
    if (off >= layer.size)
        return 0;
    const uint64_t len = std::min<uint64_t>(size, layer.size - off);
    if (!readImage(buf, len, off))
        return -EIO;
    // The cache over the image.
    eachBlock(off, len, [&](uint64_t b, uint64_t inBlock, uint64_t inBuf, uint64_t n) {
        const auto it = layer.dirty.find(b);
        if (it != layer.dirty.end())
            std::memcpy(buf + inBuf, it->second.data() + inBlock, n);
        return true;
    });
    return int(len);
}

int write(const char* path, const char* buf, size_t size, off_t offset, fuse_file_info*)
{
    std::lock_guard<std::mutex> g(layer.lock);
    if (const int e = refusal(path))
        return e;
    const uint64_t off = uint64_t(offset);
    if (off + size > layer.size)
        return -ENOSPC;
    const bool cached = eachBlock(off, size, [&](uint64_t b, uint64_t inBlock, uint64_t inBuf, uint64_t n) {
        auto it = layer.dirty.find(b);
        if (it == layer.dirty.end()) {
            std::vector<char> bytes(kBlock);
            if (!readImage(bytes.data(), kBlock, b * kBlock))
                return false;
            it = layer.dirty.emplace(b, std::move(bytes)).first;
        }
        std::memcpy(it->second.data() + inBlock, buf + inBuf, n);
        return true;
    });
    return cached ? int(size) : -EIO;
}

int flushToImage(const char* path)
{
    std::lock_guard<std::mutex> g(layer.lock);
    const int e = refusal(path);
    return e ? e : persist();
}

int flush(const char* path, fuse_file_info*)
{
    return flushToImage(path);
}
int fsync(const char* path, int, fuse_file_info*)
{
    return flushToImage(path);
}

int truncate(const char* path, off_t, fuse_file_info*)
{
    return isFile(path) ? -EPERM : -ENOENT;
}

int statfs(const char*, struct statvfs* st)
{
    std::memset(st, 0, sizeof *st);
    st->f_bsize = st->f_frsize = kBlock;
    st->f_blocks = (layer.size + kBlock - 1) / kBlock;
    st->f_namemax = 255;
    return 0;
}

// What a pulled plug does to the cache; the counts of blocks lost and kept.
std::pair<size_t, size_t> cut(uint64_t seed)
{
    std::lock_guard<std::mutex> g(layer.lock);
    if (layer.cut)
        return {0, 0};
    layer.cut = true;
    size_t lost = 0, kept = 0;
    std::mt19937_64 pick(seed);
    for (const auto& [block, bytes] : layer.dirty) {
        if (seed != 0 && (pick() & 1) != 0
            && writeImage(bytes.data(), std::min(kBlock, layer.size - block * kBlock), block * kBlock))
            ++kept;
        else
            ++lost;
    }
    layer.dirty.clear();
    fdatasync(layer.image);
    return {lost, kept};
}

void control()
{
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned long long seed = 0;
        if (std::strncmp(line, "cut", 3) == 0) {
            std::sscanf(line + 3, "%llu", &seed);
            const auto [lost, kept] = cut(seed);
            std::printf("cut %zu %zu\n", lost, kept);
            std::fflush(stdout);
        } else if (std::strncmp(line, "stop", 4) == 0) {
            break;
        }
    }
    // Whoever started this is done with it (or gone): no later write may reach the image.
    cut(0);
    fuse_exit(layer.fs);
    // The loop notices only with its next request: ask it one of its own.
    struct stat st;
    ::stat(layer.mountPoint.c_str(), &st);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IMAGE MOUNTPOINT\n", argv[0]);
        return 2;
    }
    const std::string image = argv[1];
    layer.name = "/" + image.substr(image.rfind('/') + 1);
    layer.image = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st;
    if (layer.image < 0 || fstat(layer.image, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    layer.size = uint64_t(st.st_size);
    layer.mountPoint = argv[2];
    // Memory reclaim must not wait on this process's own writes.
    if (prctl(PR_SET_IO_FLUSHER, 1, 0, 0, 0) != 0)
        std::perror("PR_SET_IO_FLUSHER");

    fuse_operations ops{};
    ops.init = init;
    ops.getattr = getattr;
    ops.readdir = readdir;
    ops.open = open;
    ops.read = read;
    ops.write = write;
    ops.flush = flush;
    ops.fsync = fsync;
    ops.truncate = truncate;
    ops.statfs = statfs;

    std::vector<char*> args{argv[0], const_cast<char*>("-o"), const_cast<char*>("fsname=kv_powercut_fs")};
    fuse_args fargs = FUSE_ARGS_INIT(int(args.size()), args.data());
    layer.fs = fuse_new(&fargs, &ops, sizeof ops, nullptr);
    if (!layer.fs || fuse_mount(layer.fs, argv[2]) != 0) {
        std::fprintf(stderr, "cannot mount %s\n", argv[2]);
        return 1;
    }
    // SIGTERM, SIGINT and SIGHUP end the loop, so the mount goes with the process.
    fuse_session* session = fuse_get_session(layer.fs);
    fuse_set_signal_handlers(session);
    std::printf("ready\n");
    std::fflush(stdout);
    std::thread(control).detach();
    // One request at a time: the loop driver's order is the order the cache sees.
    const int rc = fuse_loop(layer.fs);
    {
        // Nothing reaches the image any more, whatever ended the loop.
        std::lock_guard<std::mutex> g(layer.lock);
        layer.cut = true;
    }
    fuse_remove_signal_handlers(session);
    fuse_unmount(layer.fs);
    fuse_destroy(layer.fs);
    std::fflush(stdout);
    // The command reader may still wait on its input.
    _exit(rc == 0 ? 0 : 1);
}
