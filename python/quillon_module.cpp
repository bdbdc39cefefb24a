// The extension quillon._quillon, which the package quillon re-exports: read_barcodes over
// numpy arrays, PIL images, flat buffers with their size, or image files (read by
// quillon_image, as quillon-scan reads them), returning Barcode
// objects. Options are checked by name: a wrong type raises TypeError, a value the library
// cannot use quillon.Error (a ValueError), each naming the parameter.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <quillon/ImageFile.h>
#include <quillon/ReadBarcodes.h>
#include <quillon/StructuredAppend.h>
#include <quillon/Version.h>

#include <chrono>
#include <climits>
#include <stdexcept>
#include <optional>
#include <string>

#include "ResultJson.h"

namespace py = pybind11;
using namespace quillon;

namespace {

// Gives the bare class name without its module, such as 'ndarray' or 'NoneType', for the error
// texts below.
std::string TypeName(const py::handle& value) {
  return py::str(py::type::of(value).attr("__name__"));
}

// The library's refusal of a value, with the parameter it came in.
template <typename F>
void Checked(const char* parameter, F&& set) {
  // Only Error is caught here. A TypeError raised while set converts the value passes through
  // unchanged, since its text already names the parameter.
  try {
    set();
  } catch (const Error& e) {
    // For the parameter "speed" and a reason R the text becomes "speed: R". The type stays Error,
    // so Python still receives quillon.Error.
    throw Error(std::string(parameter) + ": " + e.what());
  }
}

// Each BoolOf, StringOf, IntOf and IntsOf call checks the Python type first and casts second, so a
// mismatch is reported with the parameter's name instead of pybind11's general cast error.
bool BoolOf(const py::object& value, const char* parameter) {
  // numpy's bool is no Python bool but means one; anything else that merely has a truth
  // value ('yes', 1, a list) is a mistake.
  const bool numpyBool =
      std::string(py::str(py::type::of(value).attr("__module__"))) == "numpy" &&
      TypeName(value).rfind("bool", 0) == 0;
  // The prefix test accepts numpy's scalar under both of its names, bool and bool_. None is
  // refused like any other type, so passing None does not select an option's default.
  if (!py::isinstance<py::bool_>(value) && !numpyBool)
    throw py::type_error(std::string(parameter) + " must be True or False, not " +
                         TypeName(value));
  return value.cast<bool>();
}

std::string StringOf(const py::object& value, const char* parameter) {
  // The check has to precede the cast because pybind11 would also turn bytes into a std::string;
  // here bytes raise TypeError.
  if (!py::isinstance<py::str>(value))
    throw py::type_error(std::string(parameter) + " must be a str, not " + TypeName(value));
  return value.cast<std::string>();
}

int IntOf(const py::object& value, const char* parameter) {
  // Python's bool is a subclass of int, so without the second test True would pass as 1. A float
  // such as 2.0 is refused, not rounded.
  if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
    throw py::type_error(std::string(parameter) + " must be an int, not " + TypeName(value));
  return value.cast<int>();
}

// Takes any iterable of ints, so a tuple or a generator works as well as a list. None and an empty
// iterable both give an empty vector. Order and duplicates are kept; whether the numbers are
// usable is left to the setter that receives them.
std::vector<int> IntsOf(const py::object& value, const char* parameter) {
  const std::string wanted = std::string(parameter) + " must be a list of int, not ";
  if (value.is_none()) return {};
  // str and bytes are iterable too and have to be excluded by name: iterating b"A" yields the int
  // 65, which would pass the item check below.
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) ||
      !py::hasattr(value, "__iter__"))
    throw py::type_error(wanted + TypeName(value));
  std::vector<int> ints;
  for (const py::handle item : value) {
    // The first unfit item ends the call, and the message names that item's type, not the type of
    // the list.
    if (!py::isinstance<py::int_>(item) || py::isinstance<py::bool_>(item))
      throw py::type_error(wanted + "a list holding " + TypeName(item));
    ints.push_back(item.cast<int>());
  }
  return ints;
}

// A comma list in one str, or a list of str.
std::vector<std::string> NamesOf(const py::object& value, const char* parameter) {
  const std::string wanted = std::string(parameter) + " must be a str or a list of str, not ";
  if (value.is_none()) return {};
  std::vector<std::string> names;
  // Cuts at commas and drops empty pieces: "a,,b," gives "a", then skips the piece where the comma
  // is at 0, gives "b", and ends because nothing is left after the last comma. Spaces are not
  // trimmed. The pieces are copied into names, as the view may point into a temporary string.
  auto split = [&](std::string_view list) {
    while (!list.empty()) {
      const size_t comma = list.find(',');
      if (comma != 0) names.emplace_back(list.substr(0, comma));
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  };
  // A str has to be handled before the iterable case, because iterating it yields single letters:
  // "qr" would become "q" and "r".
  if (py::isinstance<py::str>(value)) {
    split(value.cast<std::string>());
    return names;
  }
  if (py::isinstance<py::bytes>(value) || !py::hasattr(value, "__iter__"))
    throw py::type_error(wanted + TypeName(value));
  for (const py::handle item : value) {
    if (!py::isinstance<py::str>(item)) throw py::type_error(wanted + "a list holding " + TypeName(item));
    // Items are split as well, so ["a,b", "c"] gives the same three names as "a,b,c".
    split(item.cast<std::string>());
  }
  return names;
}

// Tries the argument as one item first and as an iterable of items second. The results are united
// in a set, so order and duplicates do not matter. None and an empty list both return the empty
// set.
BarcodeFormats FormatsOf(const py::object& formats) {
  const std::string wanted =
      "formats must be None, a name list such as 'qr,ean13', a BarcodeFormat or a list of "
      "them, not ";
  BarcodeFormats set;
  // Returns false for a wrong type instead of throwing, so that the two callers can word the error
  // differently: one names the argument's type, the other the type of the item in the list. A str
  // the library refuses throws Error from here, prefixed with "formats: ".
  auto add = [&](const py::handle& item) {
    if (py::isinstance<py::str>(item))
      Checked("formats", [&] { set |= BarcodeFormatsFromString(item.cast<std::string>()); });
    else if (py::isinstance<BarcodeFormat>(item))
      set |= item.cast<BarcodeFormat>();
    else
      return false;
    return true;
  };
  if (formats.is_none()) return set;
  // This comes before the loop so that a str is parsed whole as a name list and not letter by
  // letter.
  if (add(formats)) return set;
  if (py::isinstance<py::bytes>(formats) || !py::hasattr(formats, "__iter__"))
    throw py::type_error(wanted + TypeName(formats));
  for (const py::handle item : formats)
    if (!add(item)) throw py::type_error(wanted + "a list holding " + TypeName(item));
  return set;
}

// Every option of read_barcodes as Python passes it, checked and turned into ReaderOptions.
struct TPyOptions {
  // The struct is filled by position in OptionsOf and in read_barcodes, so the order of these
  // fields is part of its contract. As all have the same type, swapping two of them would still
  // compile and would only mix up the options.
  py::object formats, tryHarder, tryRotate, tryInvert, allSymbols, characterSet, gs1,
      allowedLengths, eanAddOns, code39CheckDigit, code39ExtendedMode, codabarStartStop,
      skipPasses, speed, threads;

  // Inspects Python objects and so has to run while the GIL is held. The ReaderOptions it returns
  // is what the scans use after they have released the GIL.
  ReaderOptions Options() const {
    ReaderOptions options;
    // The setters in this chain run outside Checked: BoolOf names its parameter in its own
    // TypeError, and FormatsOf wraps the library's name parsing itself.
    options.setFormats(FormatsOf(formats))
        .setTryHarder(BoolOf(tryHarder, "try_harder"))
        .setTryRotate(BoolOf(tryRotate, "try_rotate"))
        .setTryInvert(BoolOf(tryInvert, "try_invert"))
        .setAllSymbols(BoolOf(allSymbols, "all_symbols"))
        .setGS1(BoolOf(gs1, "gs1"))
        .setCode39CheckDigit(BoolOf(code39CheckDigit, "code39_check_digit"))
        .setCode39ExtendedMode(BoolOf(code39ExtendedMode, "code39_extended_mode"))
        .setCodabarStartStop(BoolOf(codabarStartStop, "codabar_start_stop"));
    // From here on the setters may refuse a value of the right type, so each runs in Checked to
    // have its parameter's name put before the library's reason.
    Checked("character_set",
            [&] { options.setCharacterSet(StringOf(characterSet, "character_set")); });
    Checked("allowed_lengths",
            [&] { options.setAllowedLengths(IntsOf(allowedLengths, "allowed_lengths")); });
    Checked("ean_add_ons", [&] { options.setEanAddOns(IntsOf(eanAddOns, "ean_add_ons")); });
    Checked("skip_passes", [&] { options.setSkipPasses(NamesOf(skipPasses, "skip_passes")); });
    // Both steps are covered: a name ScanSpeedFromString refuses and a speed the setter refuses
    // are reported alike, as "speed: " and the reason.
    Checked("speed", [&] { options.setSpeed(ScanSpeedFromString(StringOf(speed, "speed"))); });
    Checked("threads", [&] { options.setThreads(IntOf(threads, "threads")); });
    return options;
  }
};

// read_barcodes' options given by keyword, as batch scans pass them on; a name
// read_barcodes does not take raises TypeError as Python's own calls do.
TPyOptions OptionsOf(const py::kwargs& given, const char* function) {
  // These defaults follow the field order of TPyOptions and repeat the py::arg defaults of
  // read_barcodes. A default changed in one place has to be changed in the other, or scan_record
  // and read_barcodes would scan differently.
  TPyOptions o{py::none(), py::bool_(false), py::bool_(true), py::bool_(true), py::bool_(true),
               py::str(""), py::bool_(false), py::tuple(), py::tuple(), py::bool_(false),
               py::bool_(false), py::bool_(false), py::tuple(), py::str("balanced"),
               py::int_(0)};
  // Maps each keyword to the field of o it overwrites. The pointers refer to the local o, so the
  // table is of use only inside this function.
  const std::pair<const char*, py::object*> names[] = {
      {"formats", &o.formats},
      {"try_harder", &o.tryHarder},
      {"try_rotate", &o.tryRotate},
      {"try_invert", &o.tryInvert},
      {"all_symbols", &o.allSymbols},
      {"character_set", &o.characterSet},
      {"gs1", &o.gs1},
      {"allowed_lengths", &o.allowedLengths},
      {"ean_add_ons", &o.eanAddOns},
      {"code39_check_digit", &o.code39CheckDigit},
      {"code39_extended_mode", &o.code39ExtendedMode},
      {"codabar_start_stop", &o.codabarStartStop},
      {"skip_passes", &o.skipPasses},
      {"speed", &o.speed},
      {"threads", &o.threads}};
  // Values are stored here unchecked. Their types and ranges are tested when the caller runs
  // Options() on the result.
  for (const auto& [key, value] : given) {
    const std::string name = py::str(key);
    bool known = false;
    // The loop borrows the value, which takes a new reference, so o keeps it alive independently
    // of the kwargs dict.
    for (const auto& [option, field] : names)
      if (name == option) *field = py::reinterpret_borrow<py::object>(value), known = true;
    if (!known)
      throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" +
                           name + "'");
  }
  return o;
}

// The line `quillon-scan --json` prints for one image file: loaded (a path, or the file's
// bytes), scanned and timed as quillon-scan does; a file that cannot be loaded gives the
// error line. Raises only for options it cannot use, before touching the file.
std::string ScanRecord(const py::object& file, const std::string& name,
                       const ReaderOptions& options) {
  // Both strings are filled while the GIL is held, so that the part below works on C++ data alone.
  // For bytes this means a copy of the whole file; for a path, os.fspath turns a PathLike object
  // into its text first.
  std::string path;
  std::string data;
  if (py::isinstance<py::bytes>(file))
    data = file.cast<std::string>();
  else if (py::isinstance<py::str>(file) || py::hasattr(file, "__fspath__"))
    path = py::str(py::module_::import("os").attr("fspath")(file));
  else
    throw py::type_error("file must be a path or the bytes of an image file, not " +
                         TypeName(file));
  // Other Python threads can run during load, scan and formatting. No Python object may be touched
  // below this line; the returned std::string becomes a str only after the destructor has taken
  // the GIL back.
  py::gil_scoped_release release;
  try {
    const ImageFile image =
        path.empty() ? ImageFile::Decode(reinterpret_cast<const uint8_t*>(data.data()),
                                         data.size())
                     : ImageFile::Load(path);
    // The clock starts after loading and decoding, so the reported time covers ReadBarcodes alone.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Barcode> barcodes = ReadBarcodes(image.view(), options);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    return cli::ResultJson(name, barcodes, ms);
  } catch (const std::runtime_error& e) {
    // A std::runtime_error from the loader or the scan becomes a record under the same name, so a
    // batch can go on with its next file. Exceptions of other kinds leave the function.
    return cli::ErrorJson(name, e.what());
  }
}

// A PIL image as an array numpy can hand over: grey, RGB and RGBA as they are, other modes
// converted to the closest of those.
py::object ArrayOf(py::object image) {
  // PIL images are recognized by their attributes, so PIL need not be imported or even installed.
  if (py::hasattr(image, "mode") && py::hasattr(image, "convert") &&
      py::hasattr(image, "getbands")) {
    const std::string mode = py::str(image.attr("mode"));
    // For example, "I;16" and "LA" become "L", the palette modes "P" and "PA" become "RGBA", which
    // has room for their transparency, and the rest, such as "CMYK", become "RGB".
    if (mode != "L" && mode != "RGB" && mode != "RGBA") {
      const bool grey = mode == "1" || mode == "I" || mode == "I;16" || mode == "F" || mode == "LA";
      image = image.attr("convert")(grey ? "L" : mode == "P" || mode == "PA" ? "RGBA" : "RGB");
    }
    // The array has shape (height, width) for "L" and (height, width, 3 or 4) for the colour
    // modes, which is what Read expects.
    return py::module_::import("numpy").attr("asarray")(image);
  }
  return image;
}

// Writes a shape as Python prints a tuple: (480, 640, 3), and with the trailing comma (12,) for a
// single dimension.
std::string ShapeText(const std::vector<py::ssize_t>& shape) {
  std::string text = "(";
  for (size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
  return text + (shape.size() == 1 ? ",)" : ")");
}

// The dimension a caller gave for a flat buffer: a positive int or None.
std::optional<py::ssize_t> SizeOf(const py::object& value, const char* parameter) {
  if (value.is_none()) return std::nullopt;
  if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
    throw py::type_error(std::string(parameter) + " must be an int, not " + TypeName(value));
  const py::ssize_t size = value.cast<py::ssize_t>();
  // The upper bound matters later: the dimensions are cast to int for ImageView, and the product
  // of two such values still fits a 64-bit py::ssize_t.
  if (size <= 0 || size > INT_MAX)
    throw py::value_error(std::string(parameter) + " must be a positive int, not " +
                          std::to_string(size));
  return size;
}

// A path (str or os.PathLike) rather than pixels; bytes are pixels (or a file's content).
bool IsPath(const py::object& image) {
  return py::isinstance<py::str>(image) || py::hasattr(image, "__fspath__");
}

// Loads (load() gives the image) and scans an image file without the GIL. A file that cannot
// be read or decoded raises OSError, as open() and PIL do, with the loader's reason and name.
template <typename TLoad>
std::vector<Barcode> ReadFile(TLoad load, const std::string& name, const ReaderOptions& options) {
  // The reason is kept as a C++ string because no Python error may be set while the GIL is
  // released. It is raised below, after the inner block has taken the GIL back.
  std::optional<std::string> failure;
  std::vector<Barcode> barcodes;
  {
    py::gil_scoped_release release;
    try {
      const ImageFile image = load();
      barcodes = ReadBarcodes(image.view(), options);
    } catch (const Error&) {
      // Passed on ahead of the wider handler, so that the library's own Error arrives as
      // quillon.Error and not as OSError.
      throw;
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (failure) {
    // error_already_set picks up the Python error set just before it, so the two statements have
    // to stay together and in this order.
    PyErr_SetString(PyExc_OSError, (name + ": " + *failure).c_str());
    throw py::error_already_set();
  }
  return barcodes;
}

// Reads image while its buffer is held; the scan runs without the GIL.
std::vector<Barcode> Read(py::object image, const py::object& widthArg,
                          const py::object& heightArg, const ReaderOptions& options) {
  if (IsPath(image)) {
    // Refused before the file is opened, since a file brings its own size.
    if (!widthArg.is_none() || !heightArg.is_none())
      throw py::value_error("width and height are for flat buffers, not image files");
    const py::module_ os = py::module_::import("os");
    // os.fsencode and os.fsdecode take str and os.PathLike alike. The encoded form opens the file,
    // the decoded one is the name shown in an OSError.
    const std::string path = os.attr("fsencode")(image).cast<std::string>();
    return ReadFile([&] { return ImageFile::Load(path); },
                    os.attr("fsdecode")(image).cast<std::string>(), options);
  }
  py::object array = ArrayOf(image);
  // The converted array is tested, but the message names the type of image, which is what the
  // caller passed.
  if (!PyObject_CheckBuffer(array.ptr()))
    throw py::type_error(
        "image must be the path of an image file, a numpy array, a PIL image or a buffer of "
        "uint8, not " + TypeName(image));
  // The buffer stays exported as long as info lives, so the pixels cannot be freed or a bytearray
  // resized during the scan.
  py::buffer_info info = py::reinterpret_borrow<py::buffer>(array).request();
  // One byte per item is not enough: int8 ('b') and bool ('?') arrays have that size too and are
  // refused by their format. A dtype, where there is one, is added to the message because it tells
  // more than the format letter.
  if (info.itemsize != 1 || (info.format != "B" && info.format != "c"))
    throw py::type_error("image data must be uint8, not buffer format '" + info.format + "'" +
                         (py::hasattr(array, "dtype")
                              ? " (" + std::string(py::str(array.attr("dtype"))) + ")"
                              : std::string()));
  const std::optional<py::ssize_t> width = SizeOf(widthArg, "width");
  const std::optional<py::ssize_t> height = SizeOf(heightArg, "height");
  std::vector<py::ssize_t> shape = info.shape;
  std::vector<py::ssize_t> strides = info.strides;
  // Only contiguous 1-D data without a given size is tested for a file signature. Giving width or
  // height therefore forces the bytes to be taken as pixels, even if they happen to start like an
  // image file. The length passed is capped by the buffer's own, so short input is not read past
  // its end.
  if (info.ndim == 1 && !width && !height && info.strides[0] == 1 &&
      ImageFile::HasImageSignature(static_cast<const uint8_t*>(info.ptr),
                                   std::min<size_t>(info.shape[0], ImageFile::kSignatureBytes))) {
    // An image file's content, as open(path, "rb").read() gives it.
    const auto* data = static_cast<const uint8_t*>(info.ptr);
    const auto size = static_cast<size_t>(info.shape[0]);
    // The decoder reads straight from the caller's buffer without a copy; info outlives this call
    // and keeps the memory in place while the GIL is released.
    return ReadFile([&] { return ImageFile::Decode(data, size); }, "image file content", options);
  }
  if (info.ndim == 1) {
    // A flat buffer (bytes, bytearray, a 1-D array) of rows of width pixels, one to four
    // bytes each as its size says.
    if (!width || !height)
      throw py::value_error("a flat buffer of shape " + ShapeText(shape) +
                            " needs width and height");
    // With width 640 and height 480 there are 307200 pixels, so 921600 bytes give 3 channels.
    // 921601 bytes leave a remainder and are refused, as is an empty buffer, which gives 0
    // channels.
    const py::ssize_t pixels = *width * *height;
    const py::ssize_t channels = shape[0] / pixels;
    if (shape[0] % pixels != 0 || (channels != 1 && channels != 3 && channels != 4))
      throw py::value_error("a buffer of " + std::to_string(shape[0]) + " bytes is no " +
                            std::to_string(*width) + "x" + std::to_string(*height) +
                            " image of 1, 3 or 4 bytes a pixel");
    // A stepped or reversed view such as a[::2] is packed first, because the strides computed
    // below assume adjacent bytes. Assigning the copy to array and requesting info again keeps the
    // new memory alive and held.
    if (strides[0] != 1) {
      array = py::module_::import("numpy").attr("ascontiguousarray")(array);
      info = py::reinterpret_borrow<py::buffer>(array).request();
    }
    // From here on the flat buffer looks like an interleaved (height, width, channels) array and
    // takes the same checks as one. For 640 pixels of 3 bytes the strides are 1920, 3 and 1.
    shape = {*height, *width, channels};
    strides = {*width * channels, channels, 1};
  } else if ((width && *width != shape[1]) || (height && *height != shape[0])) {
    // An array that knows its shape may still be given a matching size: for shape (480, 640),
    // width=640 passes and width=480 ends here.
    throw py::value_error("width and height are for flat buffers; this image has shape " +
                          ShapeText(shape));
  }
  const bool withChannels = shape.size() == 3;
  if (shape.size() != 2 && !withChannels)
    throw py::value_error("image must have shape (height, width) or (height, width, channels), "
                          "not " + ShapeText(shape));
  const py::ssize_t channels = withChannels ? shape[2] : 1;
  if (channels != 1 && channels != 3 && channels != 4)
    throw py::value_error("image must have 1, 3 or 4 channels (grey, RGB, RGBA), not " +
                          std::to_string(channels));
  if (shape[0] == 0 || shape[1] == 0)
    throw py::value_error("image is empty: shape " + ShapeText(shape));
  // ImageView takes int dimensions, so this has to precede the casts below.
  if (shape[0] > INT_MAX || shape[1] > INT_MAX)
    throw py::value_error("image is too large: shape " + ShapeText(shape));
  if (withChannels && strides[2] != 1) {
    // Channels apart in memory (a planar array seen as interleaved): one packed copy.
    array = py::module_::import("numpy").attr("ascontiguousarray")(array);
    info = py::reinterpret_borrow<py::buffer>(array).request();
    // The strides have to be taken anew, as those of the planar array do not describe the packed
    // copy. The shape is the same for both.
    strides = info.strides;
  }
  const ImageFormat format = channels == 1   ? ImageFormat::GREY
                             : channels == 3 ? ImageFormat::RGB
                                             : ImageFormat::RGBA;
  // Row and pixel strides are passed separately, so rows with padding or a slice such as a[:,
  // ::2], whose pixel stride is 2 for grey, need no copy.
  const ImageView view(info.ptr, static_cast<int>(shape[1]), static_cast<int>(shape[0]), format,
                       strides[0], strides[1]);
  // Declared after array and info, so it is destroyed before them: the GIL is held again when the
  // buffer is released and the references are dropped.
  py::gil_scoped_release release;
  return ReadBarcodes(view, options);
}

// Copies the data with its explicit length, so zero bytes inside it are kept and the result does
// not depend on the Barcode's lifetime.
py::bytes Bytes(const std::vector<uint8_t>& bytes) {
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// The name given here has to match that of the built extension file, because Python looks up the
// init function by it.
PYBIND11_MODULE(_quillon, m) {
  m.doc() = "Quillon barcode reader: QR Code and linear symbologies.";
  m.attr("__version__") = Version();
  // With ValueError as its base, an existing "except ValueError" also catches quillon.Error.
  py::register_exception<Error>(m, "Error", PyExc_ValueError);

  // The enum's members come from the library's own list, so a symbology added to Symbologies()
  // appears in Python without a change here.
  py::enum_<BarcodeFormat> format(m, "BarcodeFormat", "A symbology Quillon reads.");
  for (const SymbologyInfo& symbology : Symbologies())
    format.value(std::string(symbology.name).c_str(), symbology.format);

  // The element and sequence classes are registered before Barcode so that the signatures pybind11
  // writes for Barcode's properties show their Python names.
  py::class_<GS1Element>(m, "GS1Element", "One GS1 application identifier and its data.")
      .def_readonly("ai", &GS1Element::ai, "the AI: '01', '3103', ...; empty when unknown")
      .def_readonly("name", &GS1Element::name, "the AI's data title: 'GTIN', ...")
      .def_readonly("value", &GS1Element::value, "the data after the AI, as read")
      .def_readonly("error", &GS1Element::error, "the rule the data breaks; empty when none")
      .def("__repr__", [](const GS1Element& e) {
        // repr of a Python str supplies the quotes and escapes control characters, so the data
        // stays readable on one line.
        return "GS1Element(ai=" + std::string(py::repr(py::str(e.ai))) +
               ", value=" + std::string(py::repr(py::str(e.value))) + ")";
      });

  py::class_<StructuredAppend>(m, "StructuredAppend", "A symbol's place in a sequence.")
      .def_readonly("index", &StructuredAppend::index, "from 0; -1 when in no sequence")
      .def_readonly("count", &StructuredAppend::count, "symbols in the sequence; -1 if unsaid")
      .def_readonly("id", &StructuredAppend::id, "what the symbols of one sequence share")
      .def("__repr__", [](const StructuredAppend& s) {
        return "StructuredAppend(index=" + std::to_string(s.index) +
               ", count=" + std::to_string(s.count) + ", id=" +
               std::string(py::repr(py::str(s.id))) + ")";
      });

  // Every field of Barcode, one line each, under its snake_case name.
  py::class_<Barcode>(m, "Barcode", "One symbol read from an image.")
      .def_readonly("text", &Barcode::text, "the content as text")
      .def_property_readonly("bytes", [](const Barcode& b) { return Bytes(b.bytes); },
                             "the content as bytes: QR byte segments, else the text's UTF-8 bytes")
      .def_property_readonly("raw_bytes", [](const Barcode& b) { return Bytes(b.rawBytes); },
                             "the bytes as the reader saw them (QR data codewords)")
      .def_readonly("format", &Barcode::format)
      .def_property_readonly(
          "position",
          [](const Barcode& b) {
            // Each access builds a new list of (x, y) tuples; changing it does not change the
            // barcode.
            py::list points;
            for (const Point& p : b.position) points.append(py::make_tuple(p.x, p.y));
            return points;
          },
          "QR: the four corners from the top-left, clockwise; linear: the scanned line's ends")
      .def_readonly("orientation", &Barcode::orientation, "degrees clockwise from upright")
      .def_readonly("ec_level", &Barcode::ecLevel)
      .def_readonly("version", &Barcode::version, "QR: '1' to '40'; Data Matrix: '16x16', ...")
      .def_readonly("add_on", &Barcode::addOn)
      .def_readonly("symbology_identifier", &Barcode::symbologyIdentifier)
      .def_readonly("structured_append", &Barcode::structuredAppend)
      .def_readonly("eci", &Barcode::eci, "the data declares its character sets")
      .def_readonly("reader_init", &Barcode::readerInit, "the symbol programs the reader")
      .def_readonly("gs1", &Barcode::gs1, "a GS1 symbol: text is a GS1 element string")
      .def_readonly("gs1_human_readable", &Barcode::gs1HumanReadable,
                    "the element string as printed: (01)09521234543213(10)ABC")
      .def_readonly("gs1_elements", &Barcode::gs1Elements, "each AI with its name and data")
      .def_readonly("gs1_valid", &Barcode::gs1Valid, "every AI keeps its rules")
      .def_readonly("metadata", &Barcode::metadata)
      .def("__repr__", [](const Barcode& b) {
        return "Barcode(format=" + std::string(ToString(b.format)) + ", text=" +
               std::string(py::repr(py::str(b.text))) + ")";
      });

  const char* readDoc =
      "Every barcode in image: the path of an image file (str or os.PathLike; PNG, JPEG, GIF, "
      "TIFF, WebP, BMP, PNM) or its content as bytes, a numpy array of uint8 shaped (h, w), "
      "(h, w, 1), (h, w, 3) or (h, w, 4) with any strides, a PIL image, or a flat buffer of "
      "pixels (bytes, bytearray, 1-D array) with its width and height. formats: None (every format), a name list such as 'qr,ean13', a "
      "BarcodeFormat or a list of them. skip_passes: pass names, groups (qr, linear) or all, "
      "as a comma list or a list. speed: 'fast' (live frames), 'balanced' or 'everything'; "
      "threads: with speed='fast', for the regions of one large image, 0 one per core. A "
      "wrong type raises TypeError, a value the library cannot "
      "use quillon.Error (a ValueError), naming the parameter; a file that cannot be read "
      "OSError with the reason.";
  // All options arrive as py::object so that a wrong type reaches the checks above and is reported
  // by parameter name; with typed parameters pybind11 would answer with its general message about
  // incompatible arguments.
  m.def(
      "read_barcodes",
      [](py::object image, py::object width, py::object height, py::object formats,
         py::object tryHarder, py::object tryRotate, py::object tryInvert, py::object allSymbols,
         py::object characterSet, py::object gs1, py::object allowedLengths,
         py::object eanAddOns, py::object code39CheckDigit, py::object code39ExtendedMode,
         py::object codabarStartStop, py::object skipPasses, py::object speed,
         py::object threads) {
        // Filled by position, in the field order of TPyOptions.
        const TPyOptions options{formats,       tryHarder,        tryRotate,
                                 tryInvert,     allSymbols,       characterSet,
                                 gs1,           allowedLengths,   eanAddOns,
                                 code39CheckDigit, code39ExtendedMode, codabarStartStop,
                                 skipPasses,    speed,            threads};
        // The options are converted before Read is entered, so a bad option is reported even when
        // the image is unusable too.
        return Read(image, width, height, options.Options());
      },
      readDoc, py::arg("image"), py::kw_only(), py::arg("width") = py::none(),
      py::arg("height") = py::none(), py::arg("formats") = py::none(),
      py::arg("try_harder") = false, py::arg("try_rotate") = true, py::arg("try_invert") = true,
      py::arg("all_symbols") = true, py::arg("character_set") = "", py::arg("gs1") = false,
      py::arg("allowed_lengths") = py::tuple(), py::arg("ean_add_ons") = py::tuple(),
      py::arg("code39_check_digit") = false, py::arg("code39_extended_mode") = false,
      py::arg("codabar_start_stop") = false, py::arg("skip_passes") = py::tuple(),
      py::arg("speed") = "balanced", py::arg("threads") = 0);
  m.def(
      "scan_record",
      [](py::object file, py::object name, py::kwargs options) {
        // The bytes of a file have no name of their own: "-", as quillon-scan names its input.
        const std::string label = !name.is_none()               ? StringOf(name, "name")
                                  : py::isinstance<py::bytes>(file) ? std::string("-")
                                  : std::string(py::str(py::module_::import("os").attr("fsdecode")(file)));
        // OptionsOf and Options() run as arguments, before ScanRecord's body, so their errors are
        // raised as Python exceptions and do not end up in an error record.
        return ScanRecord(file, label, OptionsOf(options, "scan_record").Options());
      },
      "The JSON line quillon-scan --json prints for an image file: file is its path or its "
      "bytes, name the file's name in the record (default: the path, or - for bytes); options as "
      "read_barcodes takes them. A file that cannot be read gives the record of its error.",
      py::arg("file"), py::kw_only(), py::arg("name") = py::none());
  m.def("join_structured_append", &JoinStructuredAppend,
        "The message of a structured append sequence (a Macro PDF417 file, a QR sequence) from "
        "its barcodes, read from one image or several, in any order; None when one is missing or "
        "they are not of one sequence.",
        py::arg("barcodes"));
  // Bound to the same function ScanRecord uses on failure, so a caller that meets an error itself
  // can write a record of the same form.
  m.def("error_record", &cli::ErrorJson,
        "The JSON line quillon-scan --json prints for a file it could not read.",
        py::arg("name"), py::arg("reason"));
}
