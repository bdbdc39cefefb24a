/*
 * Checks Galois field arithmetic, and the polynomials built over it, against values worked out by
 * hand and against algebraic identities. Polynomial coefficients are listed highest degree first,
 * added by XOR and multiplied in the field, so a fault in the field shows up in the polynomial
 * tests too. Refused arguments go through one helper that pins both the exception type and its
 * message.
 */
#include "common/reedsolomon/GenericGF.h"

#include <gtest/gtest.h>

#include "core/Exceptions.h"

namespace quillon {
namespace {

const TGenericGF& QR() { return TGenericGF::QRCodeField256(); }

// An exception of a type other than Error is not caught here; it leaves the test body and
// googletest reports it as a failure. The message is compared exactly, upper and lower case
// included.
template <typename Error, typename F>
void ExpectError(F&& f, const char* message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected \"" << message << "\"";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

TEST(GenericGFTest, QRFieldConstants) {
  // Doubling 142 gives 284, which no longer fits in eight bits, and 284 ^ 0x11D = 1, so 2 and 142
  // are inverses. In the same way exp(8) is 256 ^ 0x11D = 29.
  EXPECT_EQ(QR().multiply(2, 142), 1);
  EXPECT_EQ(QR().inverse(2), 142);
  EXPECT_EQ(QR().exp(8), 29);
  // The 255 non-zero elements form one cycle, so exponent 255 is back at alpha^0.
  EXPECT_EQ(QR().exp(255), 1);
  EXPECT_EQ(QR().GeneratorBase(), 0);
  EXPECT_EQ(QR().ToString(), "GF(0x11D,256)");
  for (int a = 0; a < 256; ++a) {
    EXPECT_EQ(QR().multiply(a, 0), 0);
    EXPECT_EQ(QR().multiply(0, a), 0);
    if (a != 0) {
      EXPECT_EQ(QR().multiply(a, QR().inverse(a)), 1) << a;
      EXPECT_EQ(QR().exp(QR().log(a)), a) << a;
    }
  }
  // Zero has neither an inverse nor a logarithm, so both calls must raise instead of returning a
  // number.
  ExpectError<TGeneralError>([] { QR().inverse(0); }, "Artithmetic Exception");
  ExpectError<TInvalidArgumentError>([] { QR().log(0); }, "wrong argument");
  ExpectError<TInvalidArgumentError>([] { QR().buildMonomial(-1, 1); }, "Wrong argument");
}

// Each predefined field is its own object and alpha generates all its non-zero elements.
TEST(GenericGFTest, PredefinedFields) {
  const TGenericGF* const fields[] = {
      &TGenericGF::AztecData12(), &TGenericGF::AztecData10(),     &TGenericGF::AztecData6(),
      &TGenericGF::AztecParam(),  &TGenericGF::QRCodeField256(),  &TGenericGF::DataMatrixField256(),
      &TGenericGF::AztecData8(),  &TGenericGF::MaxiCodeField64()};
  EXPECT_NE(&TGenericGF::AztecData8(), &TGenericGF::DataMatrixField256());
  EXPECT_NE(&TGenericGF::MaxiCodeField64(), &TGenericGF::AztecData6());
  EXPECT_EQ(TGenericGF::DataMatrixField256().ToString(), "GF(0x12D,256)");
  for (const TGenericGF* field : fields) {
    SCOPED_TRACE(field->ToString());
    std::vector<bool> seen(field->size(), false);
    // In a field of 16 elements the exponents 0 to 14 must mark 15 different elements; a repeat
    // would leave the count short.
    for (int i = 0; i < field->size() - 1; ++i) seen[field->exp(i)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), field->size() - 1);
    EXPECT_FALSE(seen[0]);
  }
}

TEST(GenericGFPolyTest, ConstructionStripsLeadingZeros) {
  const TGenericGFPoly p(QR(), {0, 0, 5, 1});
  EXPECT_EQ(p.coefficients(), (std::vector<int>{5, 1}));
  EXPECT_EQ(p.degree(), 1);
  EXPECT_EQ(p.evaluateAt(0), 1);
  // At 1 the polynomial 5x + 1 is 5 ^ 1 = 4, and at 2 it is 10 ^ 1 = 11.
  EXPECT_EQ(p.evaluateAt(1), 4);
  EXPECT_EQ(p.evaluateAt(2), QR().multiply(5, 2) ^ 1);
  // Stripping stops at the last coefficient, so zero is held as {0} with degree 0, while an empty
  // list is refused.
  const TGenericGFPoly zero(QR(), {0, 0});
  EXPECT_TRUE(zero.isZero());
  EXPECT_EQ(zero.coefficients(), (std::vector<int>{0}));
  EXPECT_EQ(zero.degree(), 0);
  ExpectError<TInvalidArgumentError>([] { TGenericGFPoly(QR(), {}); }, "Wrong arguments");
}

TEST(GenericGFPolyTest, Arithmetic) {
  const TGenericGFPoly a(QR(), {3, 0, 7});     // 3x^2 + 7
  const TGenericGFPoly b(QR(), {1, 2});        // x + 2
  // The shorter polynomial is lined up at the constant term: 3 stays, 0 ^ 1 = 1 and 7 ^ 2 = 5.
  EXPECT_EQ(a.addOrSubtract(b).coefficients(), (std::vector<int>{3, 1, 5}));
  EXPECT_TRUE(a.addOrSubtract(a).isZero());
  EXPECT_EQ(a.addOrSubtract(QR().Zero()).coefficients(), a.coefficients());
  EXPECT_EQ(QR().Zero().addOrSubtract(b).coefficients(), b.coefficients());
  const TGenericGFPoly product = a.multiply(b);
  EXPECT_EQ(product.coefficients(), (std::vector<int>{3, QR().multiply(3, 2), 7, QR().multiply(7, 2)}));
  EXPECT_TRUE(a.multiply(QR().Zero()).isZero());
  EXPECT_EQ(a.multiply(1).coefficients(), a.coefficients());
  EXPECT_TRUE(a.multiply(0).isZero());
  EXPECT_EQ(b.multiplyByMonomial(2, 1).coefficients(), (std::vector<int>{1, 2, 0, 0}));
  EXPECT_TRUE(b.multiplyByMonomial(2, 0).isZero());
  EXPECT_EQ(QR().buildMonomial(3, 9).coefficients(), (std::vector<int>{9, 0, 0, 0}));
  EXPECT_TRUE(QR().buildMonomial(3, 0).isZero());

  // (a * b + c) / b gives a and c back when degree(c) < degree(b).
  const TGenericGFPoly c(QR(), {77});
  const auto [quotient, remainder] = product.addOrSubtract(c).divide(b);
  EXPECT_EQ(quotient.coefficients(), a.coefficients());
  EXPECT_EQ(remainder.coefficients(), c.coefficients());

  ExpectError<TInvalidArgumentError>([&] { a.divide(QR().Zero()); }, "Divide by 0");
  ExpectError<TInvalidArgumentError>([&] { b.multiplyByMonomial(-1, 1); }, "Wrong arguments");
  // Equal parameters are not the same field.
  const TGenericGFPoly other(TGenericGF::AztecData8(), {1, 2});
  const TGenericGFPoly dm(TGenericGF::DataMatrixField256(), {1, 2});
  // The unary plus turns each lambda into a plain function pointer, giving the list one element
  // type. Both operands have the coefficients {1, 2}, so the field is all that can cause the
  // refusal.
  for (auto op : {+[](const TGenericGFPoly& x, const TGenericGFPoly& y) { x.addOrSubtract(y); },
                  +[](const TGenericGFPoly& x, const TGenericGFPoly& y) { x.multiply(y); },
                  +[](const TGenericGFPoly& x, const TGenericGFPoly& y) { x.divide(y); }}) {
    ExpectError<TInvalidArgumentError>([&] { op(other, dm); },
                                       "GenericGFPolys do not have same GenericGF field");
  }
}

TEST(GenericGFPolyTest, TextForm) {
  // alpha^25 = 3, alpha = 2, alpha^0 = 1
  EXPECT_EQ(TGenericGFPoly(QR(), {3, 2, 1}).ToString(), "a^25x^2 + ax + 1");
  // Zero terms are skipped, and a coefficient of 1 is written out only as the constant term.
  EXPECT_EQ(TGenericGFPoly(QR(), {1, 0, 0, 2}).ToString(), "x^3 + a");
  EXPECT_EQ(TGenericGFPoly(QR(), {0}).ToString(), "");
}

}  // namespace
}  // namespace quillon
