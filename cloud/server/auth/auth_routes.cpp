/*
 * Builds the HTTP handlers for sign-up, sign-in, token refresh, sign-out, account lookup, profile
 * update, reset mail, password reset and the public verification key, and registers them under
 * "METHOD path". Each handler parses a JSON body and does its work inside guarded(), so a refusal
 * becomes an error body and any other exception becomes a logged internal error. Password hashing
 * and checking go through one bounded HashQueue onto the pool. Their result is posted back to the
 * I/O thread, where the account store is used again. Handlers hold the AuthService and hasher by
 * reference, so both must outlive the route map.
 */
#include "auth/auth_routes.h"

#include "auth/auth_service.h"
#include "util/crypto.h"
#include "util/json_input.h"
#include "util/throttled_log.h"

#include <string_view>

namespace velmorant::server {
namespace {

using nlohmann::json;

// Reads the request's JSON object; "invalid-argument" when there is none. The type is checked
// first: a web page can post text/plain to a loopback service without asking, but not JSON.
json authRequestBody(const HttpRequest& request) {
    if (!isJsonContentType(request.contentType)) throw AuthFailure("invalid-argument");
    json body = parseUntrustedJson(request.body);
    // A body the parser discarded, an array or a scalar all answer invalid-argument.
    if (body.is_discarded() || !body.is_object()) throw AuthFailure("invalid-argument");
    return body;
}

// A text member: empty when absent or null, "invalid-argument" when of another kind.
std::string bodyText(const json& body, const char* name) {
    const auto found = body.find(name);
    // A required field that is absent reads as empty, and later checks such as checkedEmail or
    // checkPassword decide whether empty is acceptable.
    if (found == body.end() || found->is_null()) return {};
    if (!found->is_string()) throw AuthFailure("invalid-argument");
    return found->get<std::string>();
}

// Unlike bodyText, this keeps absent or null apart from "", so a display name of null gives no
// value while "" gives an empty one.
std::optional<std::string> optionalText(const json& body, const char* name) {
    const auto found = body.find(name);
    if (found == body.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw AuthFailure("invalid-argument");
    return found->get<std::string>();
}

// customClaims goes out as JSON text made by dump(), so an object {"a":1} is sent as the string
// {"a":1}.
json userJson(const Account& account) {
    json user = {{"localId", account.uid},
                 {"email", account.email},
                 {"disabled", account.disabled},
                 {"customAttributes", account.customClaims.dump()}};
    // A missing display name is sent as JSON null rather than left out.
    user["displayName"] = account.displayName ? json(*account.displayName) : json(nullptr);
    return user;
}

// Sign-up and sign-in answer with the user fields minus disabled and customAttributes, plus the
// tokens.
json sessionJson(const Session& session) {
    json body = userJson(session.account);
    body.erase("disabled");
    body.erase("customAttributes");
    body["idToken"] = session.idToken;
    body["refreshToken"] = session.refreshToken;
    // expiresIn is sent as a decimal string, so 3600 becomes "3600".
    body["expiresIn"] = std::to_string(session.expiresIn);
    return body;
}

// Runs a step and answers with its failure when it throws: refusals as such, anything else as
// an internal error that is logged (the server keeps running).
template <typename Step>
void guarded(const Responder& respond, const char* route, const std::string& addressGroup, Step&& step) {
    try {
        step();
    } catch (const AuthFailure& failure) {
        respond(authFailureResponse(failure.code(), failure.httpStatus()));
    } catch (const std::exception& error) {
        // The log entry is grouped by address and carries error.what(), while the client only sees
        // a generic message.
        const std::string reason = std::string(route) + " failed";
        refusalLog().write(addressGroup, reason, "error: " + reason + ": " + error.what());
        respond(errorResponse("internal", "The request failed."));
    }
}

// The hashing pool's queue, bounded: with `limit` hashes waiting or running, a route that needs one
// more answers as the attempt limits do, rather than letting the queue (and every answer) grow.
class HashQueue {
public:
    HashQueue(Executors ex, std::size_t limit) : ex_(std::move(ex)), limit_(limit) {}

    // On the I/O thread.
    void run(std::function<void()> job) {
        // The counter is read and raised here on the I/O thread. Its decrement is posted back
        // rather than done on the pool, so it is only ever touched on that thread and needs no
        // lock.
        if (*queued_ >= limit_) throw AuthFailure("too-many-requests", 429);
        // With a limit of 2 and two jobs pending, a third request answers 429 until one job has
        // finished and its posted decrement has run.
        ++*queued_;
        // The job captures the counter through the shared pointer, which keeps the counter alive
        // for as long as any job still refers to it.
        ex_.offload([job = std::move(job), post = ex_.post, queued = queued_] {
            job();
            post([queued] { --*queued; });
        });
    }

private:
    Executors ex_;
    std::size_t limit_;
    std::shared_ptr<std::size_t> queued_ = std::make_shared<std::size_t>(0);
};

// What every authentication route works with.
struct AuthRouteContext {
    AuthService& auth;
    const PasswordHasher& hasher;
    Executors ex;
    // One queue is shared by sign-up, sign-in and password reset, so the limit counts all their
    // hashes together.
    std::shared_ptr<HashQueue> hashes;
};

// The password is hashed on the pool; the account is made back on the I/O thread.
RouteHandler signUpRoute(const AuthRouteContext& c) {
    // The lambda captures the context's members, not the context itself, because the context is a
    // local in addAuthRoutes that is gone once the routes are built.
    return [&auth = c.auth, &hasher = c.hasher, ex = c.ex, hashes = c.hashes](const HttpRequest& request,
                                                                              Responder respond) {
        guarded(respond, "sign-up", request.addressGroup, [&] {
            const json body = authRequestBody(request);
            const std::string email = AuthService::checkedEmail(bodyText(body, "email"));
            const std::string password = bodyText(body, "password");
            const auto displayName = optionalText(body, "displayName");
            AuthService::checkPassword(password);
            // The address is admitted only after the input has passed its checks, and before any
            // lookup or hashing.
            auth.admitFromAddress(request.addressGroup);
            // A taken e-mail is refused before any hash is queued.
            if (auth.findByEmail(email)) throw AuthFailure("email-already-in-use");
            // The job runs after this handler has returned, so the e-mail, password, display name
            // and responder are copied in, while the service and hasher are captured by reference.
            hashes->run([&auth, &hasher, ex, email, password, displayName, respond, address = request.addressGroup] {
                std::string hash;
                try {
                    hash = hasher.hash(password);
                } catch (const std::exception& error) {
                    // A hashing failure is logged and answered from the I/O thread through post,
                    // not from the pool.
                    ex.post([respond, address, message = std::string(error.what())] {
                        refusalLog().write(address, "sign-up failed", "error: sign-up failed: " + message);
                        respond(errorResponse("internal", "The request failed."));
                    });
                    return;
                }
                // Back on the I/O thread, account creation and session opening run under guarded,
                // so a refusal thrown there becomes an error answer.
                ex.post([&auth, email, hash, displayName, respond, address] {
                    guarded(respond, "sign-up", address, [&] {
                        const Account account = auth.createAccount(email, hash, displayName);
                        respond(HttpResponse::json(200, sessionJson(auth.openSession(account))));
                    });
                });
            });
        });
    };
}

// The password is checked on the pool, against a decoy for an unknown e-mail.
RouteHandler signInRoute(const AuthRouteContext& c) {
    return [&auth = c.auth, &hasher = c.hasher, ex = c.ex, hashes = c.hashes](const HttpRequest& request,
                                                                              Responder respond) {
        guarded(respond, "sign-in", request.addressGroup, [&] {
            const json body = authRequestBody(request);
            const std::string email = AuthService::checkedEmail(bodyText(body, "email"));
            const std::string password = bodyText(body, "password");
            auth.admitFromAddress(request.addressGroup);
            // The per-address limit and the per-account limit are both applied before any check is
            // queued.
            auth.admitForAccount(email, request.addressGroup);
            const std::optional<Account> account = auth.findByEmail(email);
            // For an unknown e-mail the hash is empty, and the decoy is used in its place below.
            const std::string hash = account ? account->passwordHash : std::string();
            hashes->run([&auth, &hasher, ex, email, password, hash, known = account.has_value(), respond,
                         address = request.addressGroup] {
                // An unknown e-mail costs one check as well, so timing does not tell which accounts exist.
                bool matches = false;
                try {
                    // verify runs before the && known test, so an unknown e-mail still pays for a
                    // full check and always ends as false.
                    matches = hasher.verify(known ? hash : hasher.decoyHash(), password) && known;
                } catch (const std::exception& error) {
                    // answered as a wrong password
                    refusalLog().write(address, "sign-in check failed",
                                       std::string("error: sign-in check failed: ") + error.what());
                }
                ex.post([&auth, email, matches, respond, address] {
                    guarded(respond, "sign-in", address, [&] {
                        // The account is read again on the I/O thread rather than carried over
                        // from before the check, so a change made in the meantime is seen.
                        const std::optional<Account> current = matches ? auth.findByEmail(email) : std::nullopt;
                        // A wrong password and an account no longer found are refused alike, and
                        // both are recorded as failed sign-ins.
                        if (!current) {
                            auth.recordFailedSignIn(email, address);
                            throw AuthFailure("invalid-credential");
                        }
                        // Disabled is tested only after a correct password, so a wrong guess does
                        // not learn that state.
                        if (current->disabled) throw AuthFailure("user-disabled");
                        // A success clears the failed sign-in record for this e-mail and address.
                        auth.clearFailedSignIns(email, address);
                        respond(HttpResponse::json(200, sessionJson(auth.openSession(*current))));
                    });
                });
            });
        });
    };
}

RouteHandler tokenRoute(AuthService& auth) {
    return [&auth](const HttpRequest& request, Responder respond) {
        guarded(respond, "token refresh", request.addressGroup, [&] {
            const json body = authRequestBody(request);
            // Only grant_type "refresh_token" is accepted, and an absent field reads as empty and
            // fails this test.
            if (bodyText(body, "grant_type") != "refresh_token") throw AuthFailure("invalid-argument");
            const Session session = auth.refresh(bodyText(body, "refresh_token"));
            // This route answers with snake_case field names, unlike the other routes, and
            // expires_in is a decimal string.
            respond(HttpResponse::json(200, {{"id_token", session.idToken},
                                             {"refresh_token", session.refreshToken},
                                             {"expires_in", std::to_string(session.expiresIn)},
                                             {"token_type", "Bearer"},
                                             {"user_id", session.account.uid}}));
        });
    };
}

RouteHandler signOutRoute(AuthService& auth) {
    return [&auth](const HttpRequest& request, Responder respond) {
        guarded(respond, "sign-out", request.addressGroup, [&] {
            // Only the given refresh token is revoked, and the answer is an empty object.
            auth.revokeRefreshToken(bodyText(authRequestBody(request), "refreshToken"));
            respond(HttpResponse::json(200, json::object()));
        });
    };
}

RouteHandler lookupRoute(AuthService& auth) {
    return [&auth](const HttpRequest& request, Responder respond) {
        guarded(respond, "lookup", request.addressGroup, [&] {
            // The caller is known only from the ID token, so a valid token whose account is gone
            // gives user-not-found.
            const VerifiedToken caller = auth.verifyIdToken(bodyText(authRequestBody(request), "idToken"));
            const auto account = auth.findByUid(caller.uid);
            if (!account) throw AuthFailure("user-not-found");
            respond(HttpResponse::json(200, {{"users", json::array({userJson(*account)})}}));
        });
    };
}

RouteHandler profileUpdateRoute(AuthService& auth) {
    return [&auth](const HttpRequest& request, Responder respond) {
        guarded(respond, "profile update", request.addressGroup, [&] {
            const json body = authRequestBody(request);
            const VerifiedToken caller = auth.verifyIdToken(bodyText(body, "idToken"));
            // The field must be present. A null value reaches updateDisplayName as no name, while
            // a missing field is refused.
            if (!body.contains("displayName")) throw AuthFailure("invalid-argument");
            const Account account = auth.updateDisplayName(caller.uid, optionalText(body, "displayName"));
            respond(HttpResponse::json(200, userJson(account)));
        });
    };
}

RouteHandler resetMailRoute(AuthService& auth) {
    return [&auth](const HttpRequest& request, Responder respond) {
        guarded(respond, "reset mail", request.addressGroup, [&] {
            const json body = authRequestBody(request);
            if (bodyText(body, "requestType") != "PASSWORD_RESET") throw AuthFailure("invalid-argument");
            const std::string email = AuthService::checkedEmail(bodyText(body, "email"));
            auth.admitFromAddress(request.addressGroup);
            auth.sendPasswordReset(email);
            // The answer carries the e-mail as checkedEmail returned it.
            respond(HttpResponse::json(200, {{"email", email}}));
        });
    };
}

// The code is checked before and after the new password is hashed on the pool.
RouteHandler passwordResetRoute(const AuthRouteContext& c) {
    return [&auth = c.auth, &hasher = c.hasher, ex = c.ex, hashes = c.hashes](const HttpRequest& request,
                                                                              Responder respond) {
        guarded(respond, "password reset", request.addressGroup, [&] {
            const json body = authRequestBody(request);
            const std::string code = bodyText(body, "oobCode");
            const std::string password = bodyText(body, "newPassword");
            auth.admitFromAddress(request.addressGroup);
            // The code is checked before hashing, so a bad code costs no hash. The account it
            // returns is not used here.
            auth.accountForResetCode(code);
            // The password rule is tested only once the code has passed.
            AuthService::checkPassword(password);
            hashes->run([&auth, &hasher, ex, code, password, respond, address = request.addressGroup] {
                std::string hash;
                try {
                    hash = hasher.hash(password);
                } catch (const std::exception&) {
                    ex.post([respond] { respond(errorResponse("internal", "The request failed.")); });
                    return;
                }
                ex.post([&auth, code, hash, respond, address] {
                    guarded(respond, "password reset", address, [&] {
                        // The code is checked again after the hash, since its state may have
                        // changed while the job waited or ran.
                        const Account account = auth.accountForResetCode(code);
                        auth.completePasswordReset(code, hash);
                        respond(HttpResponse::json(200, {{"email", account.email}, {"requestType", "PASSWORD_RESET"}}));
                    });
                });
            });
        });
    };
}

// The public key that verifies ID tokens.
RouteHandler keysRoute(AuthService& auth) {
    // Publishes the one signing key as a JWK set (OKP, Ed25519, EdDSA) that a verifier selects by
    // kid, with the raw public key base64url-encoded in x.
    return [&auth](const HttpRequest&, Responder respond) {
        const SigningKey& key = auth.tokens().key();
        respond(HttpResponse::json(200, {{"keys", json::array({{{"kty", "OKP"},
                                                                {"crv", "Ed25519"},
                                                                {"alg", "EdDSA"},
                                                                {"use", "sig"},
                                                                {"kid", key.keyId},
                                                                {"x", base64UrlEncode(key.publicKey)}}})}}));
    };
}

}  // namespace

HttpResponse authFailureResponse(const std::string& code, int httpStatus) {
    // Only two codes get their own status name. too-many-requests gives RESOURCE_EXHAUSTED,
    // unauthenticated gives UNAUTHENTICATED, and any other code gives INVALID_ARGUMENT whatever
    // the HTTP status, so user-disabled at 400 gives INVALID_ARGUMENT.
    const std::string status = code == "too-many-requests" ? "RESOURCE_EXHAUSTED"
                               : code == "unauthenticated" ? "UNAUTHENTICATED"
                                                           : "INVALID_ARGUMENT";
    return HttpResponse::json(httpStatus,
                              {{"error", {{"code", httpStatus}, {"status", status}, {"message", statusNameOf(code)}}}});
}

namespace {
// These paths are shared by signsIn and the route table, so the two match.
constexpr std::string_view kSignInPath = "/v1/accounts:signInWithPassword";
constexpr std::string_view kTokenPath = "/v1/token";
}  // namespace

bool signsIn(const HttpRequest& request) {
    // A token refresh counts as signing in, as a password sign-in does, and only POST matches.
    return request.method == "POST" && (request.path == kSignInPath || request.path == kTokenPath);
}

void addAuthRoutes(std::map<std::string, RouteHandler>& routes, AuthService& auth, const PasswordHasher& hasher,
                   Executors ex, std::size_t maxQueuedHashes) {
    // Each call makes one HashQueue, shared by the three routes that hash.
    const AuthRouteContext context{auth, hasher, ex, std::make_shared<HashQueue>(ex, maxQueuedHashes)};
    routes["POST /v1/accounts:signUp"] = signUpRoute(context);
    routes["POST " + std::string(kSignInPath)] = signInRoute(context);
    routes["POST " + std::string(kTokenPath)] = tokenRoute(auth);
    routes["POST /v1/accounts:signOut"] = signOutRoute(auth);
    routes["POST /v1/accounts:lookup"] = lookupRoute(auth);
    routes["POST /v1/accounts:update"] = profileUpdateRoute(auth);
    routes["POST /v1/accounts:sendOobCode"] = resetMailRoute(auth);
    routes["POST /v1/accounts:resetPassword"] = passwordResetRoute(context);
    routes["GET /v1/keys"] = keysRoute(auth);
}

}  // namespace velmorant::server
