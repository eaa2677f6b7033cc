// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fake_music_service.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include <sys/socket.h>

#include <httplib.h>

namespace zevo::test {
namespace {

// The server binds here, and Host() builds the addresses it hands out from the same text.
constexpr const char* kLoopback = "127.0.0.1";

// Only A to Z are folded. Bytes of 0x80 and above, which include UTF-8 Chinese text, pass through
// unchanged, so ignoring case applies to ASCII letters only.
std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return text;
}

// Names as a listener reads them: the answer's entities resolved.
std::string ReadableText(std::string_view text)
{
    // Only "&nbsp;" and "&amp;" are resolved, and any other entity is kept as written. For
    // example, "Simon&nbsp;&amp;&nbsp;Garfunkel" becomes "Simon & Garfunkel".
    std::string out;
    while (!text.empty()) {
        if (text.starts_with("&nbsp;")) {
            out += ' ';
            text.remove_prefix(6);
        } else if (text.starts_with("&amp;")) {
            out += '&';
            text.remove_prefix(5);
        } else {
            out += text.front();
            text.remove_prefix(1);
        }
    }
    return out;
}

// An empty keyword never matches, which gives the empty list for an empty key. The keyword itself
// is not entity-resolved, and albums are not searched: "beatles" matches "The&nbsp;Beatles"
// through "the beatles".
bool MatchesKeyword(const FakeSong& song, std::string_view keyword)
{
    if (keyword.empty())
        return false;
    const std::string key = LowerAscii(std::string(keyword));
    return LowerAscii(ReadableText(song.name)).find(key) != std::string::npos
           || LowerAscii(ReadableText(song.artist)).find(key) != std::string::npos;
}

// Values are put in unescaped between single quotes. Extra keys go, in order, between albumid and
// artist, for example ...'albumid':'1805','mvflag':'0','artist':...
std::string FormatRecord(const FakeSong& song)
{
    std::string record = "{'rid':'" + song.rid + "','songName':'" + song.name + "','album':'"
                         + song.album + "','albumid':'" + song.albumId + "',";
    for (const auto& [key, value] : song.extraKeys)
        record += "'" + key + "':'" + value + "',";
    record += "'artist':'" + song.artist + "','artistid':'" + song.artistId + "','formats':'"
              + song.formats + "'}";
    return record;
}

bool Omits(const FakeSong& song, std::string_view tag)
{
    return std::find(song.omittedTags.begin(), song.omittedTags.end(), tag)
           != song.omittedTags.end();
}

// The value of `name` in the raw query of `target`, still encoded.
std::string RawQueryValue(std::string_view target, std::string_view name)
{
    // Takes the first item whose name matches, without decoding it. For "/x?a=1&key=ab%20c", "key"
    // gives "ab%20c". "key=" gives an empty value, and a bare "key" with no '=' gives no value.
    const size_t query = target.find('?');
    if (query == std::string_view::npos)
        return {};
    std::string_view rest = target.substr(query + 1);
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view item = rest.substr(0, end);
        if (item.size() > name.size() && item.substr(0, name.size()) == name
            && item[name.size()] == '=')
            return std::string(item.substr(name.size() + 1));
        // The last item has no '&' after it, so the min stops the removal at the end of the view.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return {};
}

// Suffixes are compared case-sensitively, and any path without a known suffix is sent as
// octet-stream.
std::string ContentTypeOf(std::string_view path)
{
    const auto endsWith = [path](std::string_view suffix) {
        return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
    };
    if (endsWith(".mp3"))
        return "audio/mpeg";
    if (endsWith(".aac"))
        return "audio/aac";
    if (endsWith(".png"))
        return "image/png";
    if (endsWith(".jpg"))
        return "image/jpeg";
    return "application/octet-stream";
}

} // namespace

// Lives on the heap behind m_server, so the route handlers and the thread can hold a reference to
// it that stays fixed. The port is set only in the constructor and read without the lock.
struct FakeMusicService::Server {
    httplib::Server http;
    std::thread thread;
    int port = -1;

    // Declared mutable so that const accessors such as Songs() can lock it.
    mutable std::mutex mutex; // guards everything below
    std::vector<FakeSong> songs;
    std::vector<std::string> targets;
    std::vector<std::string> searchKeys;
    std::function<void(const std::string&)> songInfoHook;

    // The caller must hold the mutex. The pointer points into songs, where AddSong's push_back can
    // move it, so callers copy what they need before unlocking.
    const FakeSong* FindSong(std::string_view rid) const
    {
        for (const FakeSong& song : songs)
            if (song.rid == rid)
                return &song;
        return nullptr;
    }
};

FakeMusicService::FakeMusicService(std::vector<FakeSong> catalogue, int port)
    : m_server(std::make_unique<Server>())
{
    Server& server = *m_server;
    server.songs = std::move(catalogue);

    server.http.set_keep_alive_timeout(1);
    // The library's default adds SO_REUSEPORT, with which a second server on a port that is
    // taken binds without error and shares the traffic; a taken port must fail instead.
    server.http.set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Runs before routing for every request, unknown paths included, and records the target and
    // the raw search key. Returning Unhandled passes the request on to the normal routes.
    server.http.set_pre_routing_handler(
        [&server](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(server.mutex);
            server.targets.push_back(request.target);
            if (request.path == "/webmusic/getsjplayinfo")
                server.searchKeys.push_back(RawQueryValue(request.target, "key"));
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server.http.Get("/webmusic/getsjplayinfo", [this](const httplib::Request& request,
                                                      httplib::Response& response) {
        // get_param_value gives the decoded key, while SearchKeys keeps the raw one.
        response.set_content(SearchAnswer(request.get_param_value("key")), "text/html");
    });
    server.http.Get("/webmusic/st/getNewMuiseByRid",
                    [this, &server](const httplib::Request& request, httplib::Response& response) {
                        const std::string rid = request.get_param_value("rid");
                        // The hook is copied under the lock and called outside it, so it can call
                        // AddSong, Songs or other locking methods without deadlocking on this
                        // non-recursive mutex.
                        std::function<void(const std::string&)> hook;
                        {
                            std::lock_guard lock(server.mutex);
                            hook = server.songInfoHook;
                        }
                        if (hook)
                            hook(rid);
                        response.set_content(SongInfoDocument(rid), "text/html");
                    });
    server.http.Get(
        "/anti.s", [this](const httplib::Request& request, httplib::Response& response) {
            response.set_content(HighQualityAddress(request.get_param_value("rid")), "text/plain");
        });
    server.http.Get(R"(/resource/(.+))",
                    [&server](const httplib::Request& request, httplib::Response& response) {
                        // matches[1] is everything after "/resource/". The first song with a
                        // matching path wins, and mp3Path and highQualityPath both serve the mp3
                        // bytes.
                        const std::string path = request.matches[1];
                        std::string bytes;
                        bool found = false;
                        {
                            std::lock_guard lock(server.mutex);
                            for (const FakeSong& song : server.songs) {
                                if (path == song.mp3Path || path == song.highQualityPath)
                                    bytes = song.mp3Bytes;
                                else if (path == song.aacPath)
                                    bytes = song.aacBytes;
                                else if (path == song.picturePath)
                                    bytes = song.pictureBytes;
                                else
                                    continue;
                                found = true;
                                break;
                            }
                        }
                        // An unknown path gets a 404 with an empty body.
                        if (!found) {
                            response.status = 404;
                            return;
                        }
                        // The library answers a Range header with 206 and the slice.
                        response.set_header("Accept-Ranges", "bytes");
                        response.set_content(bytes, ContentTypeOf(path));
                    });

    // bind_to_any_port returns the chosen port, or -1 on failure. A negative port takes neither
    // branch, so it stays -1.
    if (port == 0)
        server.port = server.http.bind_to_any_port(kLoopback);
    else if (port > 0 && server.http.bind_to_port(kLoopback, port))
        server.port = port;
    // On failure, no thread starts. The destructor's stop then touches an idle server, and join is
    // skipped because the thread is not joinable.
    if (server.port <= 0) {
        server.port = -1;
        return;
    }
    // The thread holds a reference to the Server, which lives until the destructor has joined it.
    server.thread = std::thread([&server] { server.http.listen_after_bind(); });
    // stop() does nothing to a server that is not running yet, and the accept loop would
    // then never end: wait until it runs (bounded, in case the thread never gets there).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every millisecond, for ten seconds at most.
    while (!server.http.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeMusicService::~FakeMusicService()
{
    // stop comes first, because listen_after_bind returns only after it. Joining first would wait
    // forever.
    m_server->http.stop();
    if (m_server->thread.joinable())
        m_server->thread.join();
}

int FakeMusicService::Port() const
{
    return m_server->port;
}

std::string FakeMusicService::Host() const
{
    return std::string(kLoopback) + ":" + std::to_string(m_server->port);
}

void FakeMusicService::AddSong(FakeSong song)
{
    std::lock_guard lock(m_server->mutex);
    m_server->songs.push_back(std::move(song));
}

std::vector<FakeSong> FakeMusicService::Songs() const
{
    std::lock_guard lock(m_server->mutex);
    return m_server->songs;
}

std::vector<std::string> FakeMusicService::RequestTargets() const
{
    std::lock_guard lock(m_server->mutex);
    return m_server->targets;
}

std::vector<std::string> FakeMusicService::SearchKeys() const
{
    std::lock_guard lock(m_server->mutex);
    return m_server->searchKeys;
}

void FakeMusicService::SetSongInfoHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard lock(m_server->mutex);
    m_server->songInfoHook = std::move(hook);
}

std::string FakeMusicService::SearchAnswer(std::string_view keyword) const
{
    // Copies the matching songs under the lock and formats them after unlocking.
    std::vector<FakeSong> found;
    {
        std::lock_guard lock(m_server->mutex);
        for (const FakeSong& song : m_server->songs)
            if (MatchesKeyword(song, keyword))
                found.push_back(song);
    }
    return FormatSearchAnswer(found);
}

std::string FakeMusicService::FormatSearchAnswer(const std::vector<FakeSong>& songs)
{
    // The total is the record count, while pn and rn are fixed. With no songs the answer is
    // "{'total':'0','pn':'1','rn':'500','list':[]}".
    std::string answer =
        "{'total':'" + std::to_string(songs.size()) + "','pn':'1','rn':'500','list':[";
    for (size_t i = 0; i < songs.size(); ++i) {
        if (i > 0)
            answer += ",";
        answer += FormatRecord(songs[i]);
    }
    answer += "]}";
    return answer;
}

std::string FakeMusicService::SongInfoDocument(std::string_view rid) const
{
    FakeSong song;
    {
        std::lock_guard lock(m_server->mutex);
        const FakeSong* found = m_server->FindSong(rid);
        if (!found)
            return "<Song>\n</Song>\n";
        song = *found;
    }
    const std::string host = Host();
    // Takes the part after the first '_': "MUSIC_324244" gives "324244". Without a '_', npos + 1
    // wraps to 0 and the whole rid is kept.
    const std::string number = song.rid.substr(song.rid.find('_') + 1);
    // Appended piece by piece: GCC 12 reports a false -Wrestrict for "<" + std::string(...).
    std::string document = "<Song>\n";
    // Skips any tag listed in omittedTags and appends values raw, with no escaping.
    const auto tag = [&song, &document](std::string_view name, std::string_view value) {
        if (Omits(song, name))
            return;
        document.append("<").append(name).append(">").append(value);
        document.append("</").append(name).append(">\n");
    };
    // Not well-formed on purpose, like the original: raw "&" and literal null values.
    tag("id", number);
    tag("name", ReadableText(song.name));
    tag("artist", ReadableText(song.artist));
    tag("artid", song.artistId);
    tag("album", ReadableText(song.album));
    tag("artist_pic", "null");
    // Only the picture gets a full address. The mp3 and aac paths are relative, and their download
    // hosts below name this server.
    tag("artist_pic240", ResourceAddress(song.picturePath));
    tag("path", "null");
    tag("mp3path", song.mp3Path);
    tag("aacpath", song.aacPath);
    tag("wmadl", "null");
    tag("mp3dl", host);
    tag("aacdl", host);
    tag("lyric_zz", "null");
    // The readable artist, followed by a fixed suffix that contains a raw '&'.
    tag("copyright", ReadableText(song.artist) + " & Kuwo Music");
    document += "</Song>\n";
    return document;
}

std::string FakeMusicService::HighQualityAddress(std::string_view rid) const
{
    std::string path;
    {
        std::lock_guard lock(m_server->mutex);
        const FakeSong* found = m_server->FindSong(rid);
        // An unknown rid gives an empty body. The path is copied under the lock and the address is
        // built after unlocking.
        if (!found)
            return {};
        path = found->highQualityPath;
    }
    return ResourceAddress(path);
}

std::string FakeMusicService::ResourceAddress(std::string_view path) const
{
    // The path is added as given, with no check or encoding.
    return "http://" + Host() + "/resource/" + std::string(path);
}

} // namespace zevo::test
