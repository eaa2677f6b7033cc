// SPDX-FileCopyrightText: 2026 zevo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One HTTP exchange over libcurl, the one way every fetcher talks HTTP: a request value in,
// a result value out. The fetchers keep only what is their own (arguments, header lines,
// texts); how a request is put to libcurl, how its answer is taken and when a transfer is
// given up is decided here, once.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/text_types.h"
#include "web/http_address.h"
#include "web/response_capture.h"

namespace zevo {

struct BasicCredentials {
    std::string name; // UTF-8, as libcurl sends it
    std::string password;
};

// What is asked. The defaults below are the only copy of the web layer's bounds and
// choices: a caller sets a field only where it must differ, and says why.
struct HttpRequest {
    // Read as `addressForm` says (see PrepareHttpUrl).
    Text address;
    AddressForm addressForm = AddressForm::ProgramText;
    // GET and POST use libcurl's own requests; a POST turns into a GET without its body
    // after a 301, 302 or 303, as browsers, WinHttp and WinInet do. A GET without a body is a
    // plain GET, a HEAD without one a bodiless HEAD. Any other verb, or GET or HEAD with a
    // body, goes out as a custom verb carrying the body, and keeps verb and body after a
    // 301, 302, 307 or 308. A 303 ("see other": get it there) ends such a request of a verb
    // other than GET as its final answer, unfollowed: it would go on as the same verb with
    // no body, which is neither the GET the answer asks for nor the request that was made.
    std::string verb = "GET";
    std::string body;
    // Lines handed to libcurl as they stand; none when the caller's block cannot be sent.
    std::optional<std::vector<std::string>> headerLines = std::vector<std::string>{};
    std::string userAgent; // empty: libcurl names none
    // Every request goes through this proxy ("none" or empty: none at all, also none from
    // the environment); unset: the program's proxy (see ProgramProxy).
    std::optional<std::string> proxy;
    std::optional<BasicCredentials> serverLogin;
    std::optional<BasicCredentials> proxyLogin;
    bool onlyHttp11 = false;
    // Redirects, http and https only: never from https down to http, nor in the clear once
    // a leg went out encrypted. A HEAD with a body ends at its first final answer and is
    // never redirected.
    bool followRedirects = true;
    long maxRedirects = 10;
    long connectMs = 30000;
    // Given up once no byte has moved for this long; a wait time, not a limit on the whole.
    long stallMs = 60000;
    long totalMs = 0; // above 0: the whole exchange may take this long
    // Set: the exchange ends within about a second once it reads true, whatever the server
    // does (a caller on another thread has given up on it). So it does on a job thread once
    // the job is cancelled (CurrentJobCancelled).
    const std::atomic<bool>* cancelled = nullptr;
    // The kept body stops growing here, so that no answer exhausts memory; what lies beyond
    // counts as a read that broke off.
    size_t maxBodyBytes = size_t{64} << 20;
    long bufferBytes = 0; // above 0: libcurl's read size
    // A PEM file of trust anchors used in place of the system's; certificates are always
    // checked.
    std::string caFile;
    // When set, the body of the final answer goes here as it arrives: it is not kept, and
    // `maxBodyBytes` leaves it alone.
    BodySink bodySink;
};

// How an exchange ended; every way it can end has a value of its own.
enum class HttpFailure {
    None, // complete, or ended on purpose after the final head
    NoLibrary, // libcurl could not be set up
    BadAddress, // no http or https address libcurl can read
    // libcurl refused an option, in the order they are put to it; nothing was sent.
    SessionRefused, // the handle, or its protocol, proxy, TLS or request guards
    AddressRefused,
    MethodRefused,
    LimitsRefused, // the time-outs or the stall guard
    CredentialsRefused,
    RedirectsRefused,
    HeadersRefused, // also a header line without a name
    // No connection, tunnel or secure channel (port 0 is none): nothing went out.
    NotSent,
    // No complete final head came back: closed, silent, a redirect not followed.
    NoResponse,
    // The final head arrived whole; the body broke off or passed its cap.
    BrokeOff,
};

// What stopped a transfer that did not end by itself; Other for anything else.
enum class TransferStop {
    None,
    Stalled, // no byte moved for the stall time
    Cancelled, // the caller's flag
    Reset, // the connection failed while receiving (a reset)
    ClosedEarly, // the server closed before the length it announced
    TimedOut, // the whole exchange took its total time
    Other,
};

// Whether the exchange ended before a transfer was tried: nothing was sent and nothing
// came back.
bool EndedBeforeTransfer(HttpFailure failure);

struct HttpResult {
    explicit HttpResult(HttpFailure how) : failure(how) {}

    HttpFailure failure;
    long status = 0;
    // The final response's head as received (see ResponseCapture); `headComplete` when it
    // arrived up to its blank line.
    std::string head;
    bool headComplete = false;
    Bytes body; // empty with a body sink
    TransferStop stop = TransferStop::None;
};

HttpResult PerformHttpExchange(const HttpRequest& request);

} // namespace zevo
