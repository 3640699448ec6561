// Reading hostile answer bodies of 1, 4 and 16 MiB: many members, deep nesting, long texts and
// many small arrays, each at the readers' limits (the worst a body can do and still be read)
// and past them (refused). Each body is an envelope whose extra member "x" holds the hostile
// value, read by the reader of every answer (a document) and by the reader of list pages (the
// one-pass reader, then the document reader for what it declines). The figure to watch is
// ns_per_byte: reading time grows in proportion to the size, so it stays flat across sizes.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Korvane/CallLayer.h"
#include "Korvane/Failures.h"
#include "Korvane/JsonReader.h"
#include "Korvane/VehicleCalls.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// An object or array (`open`, `close`) of pieces made by `piece(i)`, of about `bytes` bytes.
std::string Filled(char open, char close, std::size_t bytes, const std::function<std::string(std::size_t)>& piece) {
  std::string value(1, open);
  for (std::size_t i = 0; value.size() < bytes; ++i) value += (i ? "," : "") + piece(i);
  return value + close;
}

// An array of `element` again and again, of about `bytes` bytes.
std::string Repeated(const std::string& element, std::size_t bytes) {
  return Filled('[', ']', bytes, [&](std::size_t) { return element; });
}

std::string Member(std::size_t i) { return "\"m" + std::to_string(i) + "\":0"; }

std::string ObjectAtTheMemberLimit() {
  std::string object = "{";
  for (std::size_t i = 0; i < Korvane::kMaxJsonMembers; ++i) object += (i ? "," : "") + Member(i);
  return object + "}";
}

// The envelope holds "x" one level down; each element of its array another level down.
std::string NestingAtTheLimit() {
  const std::size_t levels = Korvane::kMaxJsonDepth - 2;
  return std::string(levels, '[') + std::string(levels, ']');
}

std::string TextOf(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 8);
  while (text.size() < bytes) text += "车辆 plate 浙A12345 \\u4e2d\\n ";
  return text;
}

// The hostile value of about `bytes` bytes, by shape.
struct Shape {
  const char* name;
  std::function<std::string(std::size_t bytes)> value;
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"members_at_limit", [](std::size_t bytes) { return Repeated(ObjectAtTheMemberLimit(), bytes); }},
      {"one_object_of_all_members", [](std::size_t bytes) { return Filled('{', '}', bytes, Member); }},
      {"nesting_at_limit", [](std::size_t bytes) { return Repeated(NestingAtTheLimit(), bytes); }},
      {"one_deep_nest", [](std::size_t bytes) { return std::string(bytes / 2, '[') + std::string(bytes / 2, ']'); }},
      {"long_text", [](std::size_t bytes) { return "\"" + TextOf(bytes) + "\""; }},
      {"unterminated_text", [](std::size_t bytes) { return "\"" + TextOf(bytes); }},
      {"small_arrays",
       [](std::size_t bytes) {
         return Filled('[', ']', bytes,
                       [](std::size_t i) { return i % 2 ? std::string("[]") : "[" + std::to_string(i) + "]"; });
       }},
  };
  return shapes;
}

std::string Body(const Shape& shape, std::size_t bytes) {
  return R"({"success":true,"result":{"total_results":0,"car_lists":[]},"x":)" + shape.value(bytes) + "}";
}

// Reads the body as every answer but a list page is read; true when it was read.
bool ReadAsAnswer(const std::string& body) {
  try {
    return Korvane::ReadEnvelope(Korvane::JsonObject::Parse(body), true).success;
  } catch (const Korvane::ECallFailure&) {
    return false;
  }
}

bool ReadAsListPage(const std::string& body) {
  try {
    Korvane::TCars page;
    return Korvane::ReadCarPage(body, 1, page).success;
  } catch (const Korvane::ECallFailure&) {
    return false;
  }
}

void ReadBodies(benchmark::State& state, const Shape& shape, bool (*read)(const std::string&)) {
  const std::string body = Body(shape, static_cast<std::size_t>(state.range(0)) * kMiB);
  bool wasRead = false;
  for (auto _ : state) {
    wasRead = read(body);
    benchmark::DoNotOptimize(wasRead);
  }
  state.counters["read"] = wasRead ? 1 : 0;
  state.counters["body_bytes"] = static_cast<double>(body.size());
  // Seconds per (1e-9 × bytes): nanoseconds per byte.
  state.counters["ns_per_byte"] =
      benchmark::Counter(static_cast<double>(body.size()) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bool RegisterAll() {
  for (const Shape& shape : Shapes()) {
    benchmark::RegisterBenchmark((std::string("BM_ReadAnswer/") + shape.name).c_str(),
                                 [&shape](benchmark::State& state) { ReadBodies(state, shape, ReadAsAnswer); })
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_ReadListPage/") + shape.name).c_str(),
                                 [&shape](benchmark::State& state) { ReadBodies(state, shape, ReadAsListPage); })
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

[[maybe_unused]] const bool registered = RegisterAll();

}  // namespace
