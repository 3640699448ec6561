/*
 * Starts a DevService on a port chosen by start(0), with its clock frozen, and drives it over HTTP
 * the way a client would. Parameters become a URL-encoded query with ts first, are Base64-encoded,
 * and are signed with an MD5 over the key, that text and a fixed trailing string. GET carries them
 * in the query string, while POST form-encodes them into the body. call POSTs for three writing
 * paths and uses GET for the rest, then parses the reply as a JSON envelope, URL-decoding it first
 * except for the paths that answer plain JSON. signIn and newCompany chain calls, including the
 * service's /dev endpoints, to obtain tokens, and Succeeds and FailsWith judge the envelopes.
 */
#include <gtest/gtest.h>

#include "ServiceHarness.h"

#include <httplib.h>

#include "Korvane/Codec.h"
#include "devservice/Clock.h"
#include "devservice/Seed.h"

namespace devtest {

// ts always comes first, then the pairs in the given order; every name and value is URL-encoded so
// that "&" or "=" inside a value cannot split a pair. For example, {{"page_no","1"}} gives
// "ts=<encoded ts>&page_no=1".
std::string ParameterText(const std::string& ts, const Pairs& pairs) {
  std::string text = "ts=" + Korvane::UrlEncode(ts);
  for (const auto& [name, value] : pairs) {
    text += "&" + Korvane::UrlEncode(name) + "=" + Korvane::UrlEncode(value);
  }
  return text;
}

std::string Parameters(const std::string& ts, const Pairs& pairs) {
  return Korvane::Base64Encode(ParameterText(ts, pairs));
}

namespace {

// The MD5 hex of key 62937, the Base64 parameters and a fixed trailing string, passed through
// EncodeParam; query and form both sign the same unescaped Base64 text.
std::string Sign(const std::string& parameters) {
  return Korvane::EncodeParam(Korvane::MD5Hex("62937" + parameters + "Qm5wUjd6Vk1kYTRoTXBXcTJnTnNFeUs4Ym9MdkFyQ2k="));
}

}  // namespace

// The Base64 text goes into the query as it is; raw() turns off the client's URL encoding so that
// the target arrives exactly as built.
std::string SignedQuery(const std::string& ts, const Pairs& pairs) {
  const std::string parameters = Parameters(ts, pairs);
  return "key=62937&parameters=" + parameters + "&sign=" + Sign(parameters);
}

// In a form body both values are form-encoded again, so the "+" of Base64 is not read as a space.
std::string SignedForm(const std::string& ts, const Pairs& pairs) {
  const std::string parameters = Parameters(ts, pairs);
  return "key=62937&parameters=" + Korvane::FormEncode(parameters) + "&sign=" + Korvane::FormEncode(Sign(parameters));
}

// A body that is not JSON is reported as a failure and yields a null Json, which Succeeds and
// FailsWith then reject as "no envelope".
Json Envelope(const Reply& reply, bool urlEncoded) {
  try {
    return Json::parse(urlEncoded ? Korvane::UrlDecode(reply.body) : reply.body);
  } catch (const std::exception& failure) {
    ADD_FAILURE() << "not an envelope (" << failure.what() << "): " << reply.body;
    return Json();
  }
}

// Every harness freezes its clock at this instant, so signed ts values and seeded histories are
// the same on every run.
std::time_t FixedNow() { return *devservice::ParseLocalTime("2024-05-14 10:00:00"); }

// Only these three paths answer plain JSON; every other reply body is URL-decoded before it is
// parsed.
bool AnswersUrlEncoded(const std::string& path) {
  return path != "/user/verify" && path != "/car/list" && path != "/car/locate";
}

// The clock is frozen before seeding, so the demo data is stamped with the same now the requests
// are later signed with; start(0) returns the port that raw() connects to.
ServiceHarness::ServiceHarness(devservice::ServiceOptions options, bool seedDemo)
    : service_(std::make_unique<devservice::DevService>(std::move(options))) {
  service_->clock().freezeAt(FixedNow());
  if (seedDemo) devservice::SeedDemo(service_->storage(), service_->clock().now());
  port_ = service_->start(0);
}

ServiceHarness::~ServiceHarness() { service_->stop(); }

std::time_t ServiceHarness::now() const { return service_->clock().now(); }

std::string ServiceHarness::ts(std::time_t offset) const { return devservice::FormatLocalTime(now() + offset); }

Reply ServiceHarness::raw(const std::string& method, const std::string& target, const std::string& body,
                          const std::string& contentType) const {
  // A new client is made for each request. Targets arrive already encoded, such as the
  // percent-escaped plates sent to /dev/authorise, which is why encoding is off.
  httplib::Client client("127.0.0.1", port_);
  client.set_url_encode(false);
  client.set_read_timeout(30, 0);
  auto send = [&]() -> httplib::Result {
    if (method == "GET") return client.Get(target);
    if (method == "POST") return client.Post(target, body, contentType);
    if (method == "PUT") return client.Put(target, body, contentType);
    // Any other method falls back to a hand-built request.
    if (method == "DELETE") return client.Delete(target, body, contentType);
    httplib::Request request;
    request.method = method;
    request.path = target;
    request.body = body;
    return client.send(request);
  };
  const httplib::Result result = send();
  // A transport failure has no status at all: it is reported, and a default Reply with an empty
  // body is returned.
  if (!result) {
    ADD_FAILURE() << method << " " << target << " failed: " << httplib::to_string(result.error());
    return Reply{};
  }
  return Reply{result->status, result->body, result->get_header_value("Content-Type")};
}

// tsOffset shifts the signed timestamp away from the frozen now, so stale or future ts values can
// be sent.
Reply ServiceHarness::get(const std::string& path, const Pairs& pairs, std::time_t tsOffset) const {
  return raw("GET", path + "?" + SignedQuery(ts(tsOffset), pairs));
}

Reply ServiceHarness::post(const std::string& path, const Pairs& pairs, std::time_t tsOffset) const {
  return raw("POST", path, SignedForm(ts(tsOffset), pairs));
}

Json ServiceHarness::call(const std::string& path, const Pairs& pairs, std::time_t tsOffset) const {
  // Only these three paths send a POST form body; every other path is a signed GET.
  const bool posted = path == "/user/register" || path == "/car/add" || path == "/car/edit";
  const Reply reply = posted ? post(path, pairs, tsOffset) : get(path, pairs, tsOffset);
  return Envelope(reply, AnswersUrlEncoded(path));
}

std::string ServiceHarness::signIn(const std::string& login, const std::string& password) const {
  const Json answer = call("/user/verify", {{"verify_for", "user"}, {"login_name", login}, {"password", password}});
  EXPECT_TRUE(Succeeds(answer)) << answer.dump();
  // When no token came back, the expectation above has already reported it and an empty string is
  // returned.
  return answer.value("/result/token"_json_pointer, std::string());
}

std::string ServiceHarness::demoToken() const { return signIn(devservice::kDemoLoginName, devservice::kDemoPassword); }

// The steps run in order: an access token, a captcha sent to the contact, the captcha read back
// from /dev/captcha, registration with it, activation through /dev/activate, and finally a user
// sign-in with the fixed password.
std::string ServiceHarness::newCompany(const std::string& login, const std::string& contact,
                                       const std::string& seat) const {
  const Json access = call("/user/verify", {{"verify_for", "access"}});
  const std::string token = access.value("/result/token"_json_pointer, std::string());
  EXPECT_TRUE(Succeeds(call("/user/captcha", {{"token", token}, {"register_contact_number", contact}})));
  // /dev/captcha answers plain JSON, so the body is not URL-decoded.
  const Json code = Envelope(raw("GET", "/dev/captcha?contact_number=" + contact), false);
  const std::string captcha = code.value("/result/captcha"_json_pointer, std::string());
  EXPECT_TRUE(Succeeds(call("/user/register", {{"token", token},
                                               {"username", login},
                                               {"password", "secret99"},
                                               {"company", login + "物流"},
                                               {"contact_number", contact},
                                               {"captcha", captcha},
                                               {"seat", seat}})));
  EXPECT_EQ(raw("GET", "/dev/activate?login_name=" + login).status, 200);
  return signIn(login, "secret99");
}

::testing::AssertionResult FailsWith(const Json& envelope, const std::string& code) {
  if (!envelope.is_object()) return ::testing::AssertionFailure() << "no envelope";
  // A missing success member defaults to true here, so only an explicit false passes; a matching
  // code and a non-empty message are then also required.
  if (envelope.value("success", true) != false) {
    return ::testing::AssertionFailure() << "succeeded: " << envelope.dump();
  }
  const std::string actual = envelope.value("/error/code"_json_pointer, std::string());
  if (actual != code) {
    return ::testing::AssertionFailure() << "code " << actual << " instead of " << code << ": " << envelope.dump();
  }
  if (!envelope["error"]["message"].is_string() || envelope["error"]["message"].get<std::string>().empty()) {
    return ::testing::AssertionFailure() << "no message: " << envelope.dump();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Succeeds(const Json& envelope) {
  if (!envelope.is_object()) return ::testing::AssertionFailure() << "no envelope";
  // Here a missing success defaults to false, and result must be an object rather than null or an
  // array.
  if (envelope.value("success", false) != true || !envelope["result"].is_object()) {
    return ::testing::AssertionFailure() << envelope.dump();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace devtest
