// The C functions the JavaScript loader calls: options set one by one by name, a read of an
// image in the module's memory, and its results (or the error) as a JSON text. Only the
// public API is used, so the package reads what the library reads.
#include <quillon/ReadBarcodes.h>
#include <quillon/Version.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

using quillon::ReaderOptions;

void AppendJson(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendBytes(std::string& out, const std::vector<uint8_t>& bytes) {
  out += '[';
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(bytes[i]);
  }
  out += ']';
}

// value in thousandths, as positions need no more; JSON has no NaN or infinity, which give 0.
// Written by hand: printf's float formatting would be the module's only use of printf.
void AppendNumber(std::string& out, float value) {
  const float limit = 1e12f;
  const int64_t thousandths =
      std::isfinite(value) ? std::llround(std::clamp(value, -limit, limit) * 1000.0) : 0;
  const uint64_t magnitude = thousandths < 0 ? -static_cast<uint64_t>(thousandths) : thousandths;
  if (thousandths < 0) out += '-';
  out += std::to_string(magnitude / 1000);
  int fraction = static_cast<int>(magnitude % 1000);
  if (fraction == 0) return;
  out += '.';
  for (int digit = 100; fraction > 0; digit /= 10) {
    out += static_cast<char>('0' + fraction / digit);
    fraction %= digit;
  }
}

// An array of objects, each item's members written by writeMembers.
template <typename T, typename Write>
void AppendObjects(std::string& out, const std::vector<T>& items, Write writeMembers) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    out += i > 0 ? ",{" : "{";
    writeMembers(items[i]);
    out += '}';
  }
  out += ']';
}

std::string ToJson(const std::vector<quillon::Barcode>& barcodes) {
  std::string out = "{\"barcodes\":[";
  // Starts the member name of the object being written; returns out to append its value to.
  const auto key = [&out](std::string_view name) -> std::string& {
    if (out.back() != '{') out += ',';
    AppendJson(out, name);
    return out += ':';
  };
  for (size_t i = 0; i < barcodes.size(); ++i) {
    const quillon::Barcode& b = barcodes[i];
    if (i > 0) out += ',';
    out += '{';
    AppendJson(key("text"), b.text);
    AppendBytes(key("bytes"), b.bytes);
    AppendBytes(key("rawBytes"), b.rawBytes);
    AppendJson(key("format"), quillon::ToString(b.format));
    AppendObjects(key("position"), b.position, [&](const quillon::Point& point) {
      AppendNumber(key("x"), point.x);
      AppendNumber(key("y"), point.y);
    });
    key("orientation") += std::to_string(b.orientation);
    AppendJson(key("ecLevel"), b.ecLevel);
    AppendJson(key("version"), b.version);
    AppendJson(key("addOn"), b.addOn);
    AppendJson(key("symbologyIdentifier"), b.symbologyIdentifier);
    key("structuredAppend") += "{\"index\":" + std::to_string(b.structuredAppend.index) +
                                ",\"count\":" + std::to_string(b.structuredAppend.count);
    AppendJson(key("id"), b.structuredAppend.id);
    out += '}';
    key("eci") += b.eci ? "true" : "false";
    key("readerInit") += b.readerInit ? "true" : "false";
    key("gs1") += b.gs1 ? "true" : "false";
    AppendJson(key("gs1HumanReadable"), b.gs1HumanReadable);
    AppendObjects(key("gs1Elements"), b.gs1Elements, [&](const quillon::GS1Element& element) {
      AppendJson(key("ai"), element.ai);
      AppendJson(key("name"), element.name);
      AppendJson(key("value"), element.value);
      AppendJson(key("error"), element.error);
    });
    key("gs1Valid") += b.gs1Valid ? "true" : "false";
    key("metadata") += '{';
    for (const auto& [name, value] : b.metadata) AppendJson(key(name), value);
    out += "}}";
  }
  out += "]}";
  return out;
}

std::string ErrorJson(std::string_view message) {
  std::string out = "{\"error\":";
  AppendJson(out, message);
  out += '}';
  return out;
}

// A copy the caller frees with free(), or null when there is no memory left for it.
char* Handed(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Runs step, turning whatever it raises into the error's JSON text; null when all went well.
char* Guarded(const std::function<void()>& step) {
  try {
    step();
    return nullptr;
  } catch (const std::bad_alloc&) {
    return Handed(ErrorJson("out of memory"));
  } catch (const std::exception& e) {
    return Handed(ErrorJson(e.what()));
  }
}

// The comma-separated names of text; none for an empty text.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const size_t comma = std::min(text.find(','), text.size());
    names.emplace_back(text.substr(0, comma));
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  return names;
}

std::vector<int> IntList(const int* values, int count) {
  return count > 0 ? std::vector<int>(values, values + count) : std::vector<int>();
}

}  // namespace

extern "C" {

// Options for reads, as the library's defaults; quillon_options_free releases them.
__attribute__((used)) ReaderOptions* quillon_options_new() {
  return new (std::nothrow) ReaderOptions();
}

__attribute__((used)) void quillon_options_free(ReaderOptions* options) { delete options; }

// Sets one option by its C++ name, the value given as the one of flag, text (a list of
// names comma-separated) or the list of count ints that the option takes. Null when set, else the error's JSON text (to free).
__attribute__((used)) char* quillon_options_set(ReaderOptions* options, const char* name,
                                                int flag, const char* text, const int* list,
                                                int count) {
  return Guarded([&] {
    const std::string_view option = name;
    const bool on = flag != 0;
    if (option == "formats") options->setFormats(quillon::BarcodeFormatsFromString(text));
    else if (option == "tryHarder") options->setTryHarder(on);
    else if (option == "tryRotate") options->setTryRotate(on);
    else if (option == "tryInvert") options->setTryInvert(on);
    else if (option == "allSymbols") options->setAllSymbols(on);
    else if (option == "characterSet") options->setCharacterSet(text);
    else if (option == "gs1") options->setGS1(on);
    else if (option == "allowedLengths") options->setAllowedLengths(IntList(list, count));
    else if (option == "eanAddOns") options->setEanAddOns(IntList(list, count));
    else if (option == "code39CheckDigit") options->setCode39CheckDigit(on);
    else if (option == "code39ExtendedMode") options->setCode39ExtendedMode(on);
    else if (option == "codabarStartStop") options->setCodabarStartStop(on);
    else if (option == "skipPasses") options->setSkipPasses(Split(text));
    else if (option == "speed") options->setSpeed(quillon::ScanSpeedFromString(text));
    else throw quillon::Error("unknown option '" + std::string(option) + "'");
  });
}

// Every symbol in the image of format (a quillon::ImageFormat) at pixels, as the JSON text
// {"barcodes": [...]} or {"error": "..."}; the caller frees it. Null when even that text
// finds no memory.
__attribute__((used)) char* quillon_read(const uint8_t* pixels, int width, int height,
                                         int format, const ReaderOptions* options) {
  std::string json;
  char* error = Guarded([&] {
    const quillon::ImageView image(pixels, width, height, static_cast<quillon::ImageFormat>(format));
    json = ToJson(quillon::ReadBarcodes(image, *options));
  });
  return error != nullptr ? error : Handed(json);
}

// The names of every format the library reads, comma-separated, in the order they are tried.
__attribute__((used)) const char* quillon_formats() {
  static const std::string names = [] {
    std::string list;
    for (const quillon::SymbologyInfo& symbology : quillon::Symbologies()) {
      if (!symbology.readable) continue;
      if (!list.empty()) list += ',';
      list += symbology.name;
    }
    return list;
  }();
  return names.c_str();
}

__attribute__((used)) const char* quillon_version() { return quillon::Version(); }

}  // extern "C"
