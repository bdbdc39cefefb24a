// The Python module `quillon`: read_barcodes over numpy arrays, PIL images or any object with
// the buffer protocol, returning Barcode objects; quillon.Error (a ValueError) carries the
// library's messages.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <quillon/ReadBarcodes.h>
#include <quillon/Version.h>

#include <climits>
#include <string>

namespace py = pybind11;
using namespace quillon;

namespace {

// A PIL image as an array numpy can hand over: grey, RGB and RGBA as they are, other modes
// converted to the closest of those.
py::object ArrayOf(py::object image) {
  // Testing for attributes instead of the class avoids a dependency on PIL. Objects without all
  // three are returned unchanged and judged by Read.
  if (py::hasattr(image, "mode") && py::hasattr(image, "convert") &&
      py::hasattr(image, "getbands")) {
    const std::string mode = py::str(image.attr("mode"));
    if (mode != "L" && mode != "RGB" && mode != "RGBA") {
      // Single-channel modes go to "L", so "1" or "F" gives one byte a pixel. Palette images go to
      // "RGBA" to keep room for transparency, and others, such as "YCbCr", to "RGB".
      const bool grey = mode == "1" || mode == "I" || mode == "I;16" || mode == "F" || mode == "LA";
      image = image.attr("convert")(grey ? "L" : mode == "P" || mode == "PA" ? "RGBA" : "RGB");
    }
    return py::module_::import("numpy").attr("asarray")(image);
  }
  return image;
}

// Formats the shape like a Python tuple, for example (480, 640), or (12,) with its comma for one
// dimension.
std::string ShapeText(const py::buffer_info& info) {
  std::string text = "(";
  for (size_t i = 0; i < info.shape.size(); ++i)
    text += (i ? ", " : "") + std::to_string(info.shape[i]);
  return text + (info.shape.size() == 1 ? ",)" : ")");
}

// Reads image while the buffer is held; the scan runs without the GIL.
std::vector<Barcode> Read(py::object image, const ReaderOptions& options) {
  // image keeps the caller's object and array the one that is scanned, so the type error below can
  // name what was passed.
  py::object array = ArrayOf(image);
  if (!PyObject_CheckBuffer(array.ptr()))
    throw py::type_error("image must be a numpy array, a PIL image or a buffer of uint8, not " +
                         std::string(py::str(py::type::of(image).attr("__name__"))));
  // info holds the buffer export until the function returns; the pointer given to the view further
  // down depends on that.
  py::buffer_info info = py::reinterpret_borrow<py::buffer>(array).request();
  // The format test is needed beside the size: int8 and bool items are one byte as well, but have
  // the formats 'b' and '?'.
  if (info.itemsize != 1 || (info.format != "B" && info.format != "c"))
    throw py::type_error("image data must be uint8, not buffer format '" + info.format + "'" +
                         (py::hasattr(array, "dtype")
                              ? " (" + std::string(py::str(array.attr("dtype"))) + ")"
                              : std::string()));
  const bool withChannels = info.ndim == 3;
  if (info.ndim != 2 && !withChannels)
    throw py::value_error("image must have shape (height, width) or (height, width, channels), "
                          "not " + ShapeText(info));
  // A 2-D array counts as one channel. In a 3-D array the last dimension is the channels, so a
  // planar shape such as (3, 480, 640) is refused for having 640 of them.
  const py::ssize_t channels = withChannels ? info.shape[2] : 1;
  if (channels != 1 && channels != 3 && channels != 4)
    throw py::value_error("image must have 1, 3 or 4 channels (grey, RGB, RGBA), not " +
                          std::to_string(channels));
  if (info.shape[0] == 0 || info.shape[1] == 0)
    throw py::value_error("image is empty: shape " + ShapeText(info));
  // Keeps the int casts for ImageView below from cutting off a dimension.
  if (info.shape[0] > INT_MAX || info.shape[1] > INT_MAX)
    throw py::value_error("image is too large: shape " + ShapeText(info));
  if (withChannels && info.strides[2] != 1) {
    // Channels apart in memory (a planar array seen as interleaved): one packed copy.
    array = py::module_::import("numpy").attr("ascontiguousarray")(array);
    // Requesting the buffer again replaces pointer and strides together; array now owns the packed
    // copy that they describe.
    info = py::reinterpret_borrow<py::buffer>(array).request();
  }
  const ImageFormat format = channels == 1   ? ImageFormat::GREY
                             : channels == 3 ? ImageFormat::RGB
                                             : ImageFormat::RGBA;
  // The view copies nothing at this point: row stride and pixel stride let it step over padding or
  // skipped columns in the caller's memory.
  const ImageView view(info.ptr, static_cast<int>(info.shape[1]), static_cast<int>(info.shape[0]),
                       format, info.strides[0], info.strides[1]);
  // As the last local it is destroyed first, so the GIL is held again before info and array let go
  // of their Python objects.
  py::gil_scoped_release release;
  return ReadBarcodes(view, options);
}

// Unites the formats of all items, so duplicates and order have no effect. None and an empty list
// give the same empty set. An item that is neither a str nor convertible to BarcodeFormat makes
// the cast throw.
BarcodeFormats FormatsOf(const py::object& formats) {
  if (formats.is_none()) return {};
  // A str is parsed whole here; in the loop below it would be taken apart into letters.
  if (py::isinstance<py::str>(formats)) return BarcodeFormatsFromString(formats.cast<std::string>());
  if (py::isinstance<BarcodeFormat>(formats)) return formats.cast<BarcodeFormat>();
  BarcodeFormats set;
  for (const py::handle item : formats) {
    if (py::isinstance<py::str>(item))
      set |= BarcodeFormatsFromString(item.cast<std::string>());
    else
      set |= item.cast<BarcodeFormat>();
  }
  return set;
}

// The parameters are already C++ values, converted by pybind11 before the call; only formats stays
// a Python object, as it may be one of several types. The two vectors are taken by value and moved
// on into the options.
ReaderOptions OptionsOf(const py::object& formats, bool tryHarder, bool tryRotate,
                        bool tryInvert, bool allSymbols, const std::string& characterSet,
                        bool gs1, std::vector<int> allowedLengths, std::vector<int> eanAddOns) {
  ReaderOptions options;
  options.setFormats(FormatsOf(formats))
      .setTryHarder(tryHarder)
      .setTryRotate(tryRotate)
      .setTryInvert(tryInvert)
      .setAllSymbols(allSymbols)
      .setCharacterSet(characterSet)
      .setGS1(gs1)
      .setAllowedLengths(std::move(allowedLengths))
      .setEanAddOns(std::move(eanAddOns));
  return options;
}

}  // namespace

PYBIND11_MODULE(quillon, m) {
  m.doc() = "Quillon barcode reader: QR Code and linear symbologies.";
  m.attr("__version__") = Version();
  // Deriving from ValueError lets callers catch a refused option without knowing quillon.Error.
  py::register_exception<Error>(m, "Error", PyExc_ValueError);

  py::enum_<BarcodeFormat> format(m, "BarcodeFormat", "A symbology Quillon reads.");
  // Names and values are taken from the library's table, which keeps the Python enum in step with
  // it.
  for (const SymbologyInfo& symbology : Symbologies())
    format.value(std::string(symbology.name).c_str(), symbology.format);

  py::class_<Barcode>(m, "Barcode", "One symbol read from an image.")
      .def_readonly("text", &Barcode::text, "the content as text")
      .def_property_readonly(
          "bytes", [](const Barcode& b) { return py::bytes(std::string(b.bytes.begin(), b.bytes.end())); },
          "the content as bytes: QR byte segments, else the text's UTF-8 bytes")
      .def_property_readonly(
          "raw_bytes",
          [](const Barcode& b) { return py::bytes(std::string(b.rawBytes.begin(), b.rawBytes.end())); },
          "the bytes as the reader saw them (QR data codewords)")
      .def_readonly("format", &Barcode::format)
      .def_property_readonly(
          "position",
          [](const Barcode& b) {
            // Points become plain (x, y) tuples in a fresh list, so Point itself needs no Python
            // class.
            py::list points;
            for (const Point& p : b.position) points.append(py::make_tuple(p.x, p.y));
            return points;
          },
          "QR: the four corners from the top-left, clockwise; linear: the scanned line's ends")
      .def_readonly("orientation", &Barcode::orientation, "degrees clockwise from upright")
      .def_readonly("ec_level", &Barcode::ecLevel)
      .def_readonly("add_on", &Barcode::addOn)
      .def_readonly("symbology_identifier", &Barcode::symbologyIdentifier)
      .def_readonly("metadata", &Barcode::metadata)
      .def("__repr__", [](const Barcode& b) {
        // Going through Python's repr puts the text in quotes and escapes line breaks and other
        // control characters.
        return "Barcode(format=" + std::string(ToString(b.format)) + ", text=" +
               std::string(py::repr(py::str(b.text))) + ")";
      });

  const char* readDoc =
      "Every barcode in image (a numpy array of uint8 shaped (h, w), (h, w, 1), (h, w, 3) or "
      "(h, w, 4), any strides, or a PIL image). formats: None (every format), a name list such "
      "as 'qr,ean13', a BarcodeFormat or a list of them. Raises quillon.Error (a ValueError) "
      "for an option it cannot use, TypeError or ValueError for an array that is no image.";
  m.def(
      "read_barcodes",
      [](py::object image, py::object formats, bool tryHarder, bool tryRotate, bool tryInvert,
         bool allSymbols, const std::string& characterSet, bool gs1,
         std::vector<int> allowedLengths, std::vector<int> eanAddOns) {
        // The options are built before Read starts, so an Error about an option comes ahead of any
        // complaint about the image.
        return Read(image, OptionsOf(formats, tryHarder, tryRotate, tryInvert, allSymbols,
                                     characterSet, gs1, std::move(allowedLengths),
                                     std::move(eanAddOns)));
      },
      readDoc, py::arg("image"), py::kw_only(), py::arg("formats") = py::none(),
      py::arg("try_harder") = false, py::arg("try_rotate") = true, py::arg("try_invert") = true,
      py::arg("all_symbols") = true, py::arg("character_set") = "", py::arg("gs1") = false,
      py::arg("allowed_lengths") = std::vector<int>{}, py::arg("ean_add_ons") = std::vector<int>{});
  m.def(
      "read_barcode",
      [](py::object image, py::object formats, bool tryHarder) -> std::optional<Barcode> {
        // Rotation and inversion are tried as in read_barcodes' defaults, but allSymbols is false
        // because a single result is enough.
        std::vector<Barcode> found =
            Read(image, OptionsOf(formats, tryHarder, true, true, false, "", false, {}, {}));
        // pybind11/stl.h turns the empty optional into None, so an image without a barcode is a
        // normal result and not an exception.
        if (found.empty()) return std::nullopt;
        return found.front();
      },
      "The first barcode in image, or None.", py::arg("image"), py::kw_only(),
      py::arg("formats") = py::none(), py::arg("try_harder") = false);
}
