// strtod, strtof and strtold for the page, in place of the C library's: the text is scanned here
// and its value worked out by JavaScript's Number(), which rounds a decimal correctly to a double.
// The library's scanner computes in 128-bit long double, whose software arithmetic is the larger
// part of it (some 7 KB less compressed without it).
//
// The same text is accepted as by the library (white space, a sign, a decimal or hexadecimal
// number, inf, infinity, nan with its optional parenthesised tail), the same end is reported and
// ERANGE is set when the value overflows, underflows to zero or falls among the subnormal numbers.
// strtof rounds the decimal to a float directly: where the double lies exactly halfway between
// two floats, the decimal is compared with it exactly. strtold returns the double's value, and
// the _l variants ignore their locale as the library's do.
#include <emscripten.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// The number in [s, s + n) (digits, an optional point, an optional exponent; with hex, after
// "0x"), rounded to a float when single.
// clang-format off
EM_JS(double, lv_number_value, (const char* s, int n, int hex, int single), {
    var text = UTF8ToString(s, n);
    var m = (hex ? /^([0-9a-fA-F]*)[.]?([0-9a-fA-F]*)(?:[pP]([-+]?[0-9]+))?$/
                 : /^([0-9]*)[.]?([0-9]*)(?:[eE]([-+]?[0-9]+))?$/).exec(text);
    var digits = BigInt((hex ? "0x" : "") + ((m[1] + m[2]) || "0"));
    var exp = Number(m[3] || 0) - m[2].length * (hex ? 4 : 1);
    var x = hex ? Number(digits) : Number(text);
    for (var k = exp; hex && k > 0 && x < Infinity; k -= 1000) x *= Math.pow(2, Math.min(k, 1000));
    for (var k = exp; hex && k < 0 && x > 0; k += 1000) x *= Math.pow(2, Math.max(k, -1000));
    if (!single) return x;
    var f = Math.fround(x);
    if (f == x || x == Infinity) return f;
    // The float on the other side of x, and (where x is halfway between the two) x's exact value
    // mant * 2^e, compared with digits * base^exp as whole numbers.
    var top = Math.pow(2, 128), fv = f == Infinity ? top : f;
    var bits = new Float32Array(1), word = new Int32Array(bits.buffer);
    bits[0] = fv == top ? 3.4028234663852886e38 : f;
    word[0] += fv < x ? 1 : fv == top ? 0 : -1;
    var g = word[0] == 0x7f800000 ? top : bits[0];
    if ((fv + g) / 2 != x) return f;
    var mant = x, e = 0;
    while (!Number.isInteger(mant)) { mant *= 2; e--; }
    while (mant > 9007199254740992) { mant /= 2; e++; }
    function pow(b, k) {
        var r = BigInt(1);
        for (b = BigInt(b); k > 0; k >>= 1, b *= b) if (k & 1) r *= b;
        return r;
    }
    var a = digits, c = BigInt(mant);
    if (exp >= 0) a *= pow(hex ? 2 : 10, exp); else c *= pow(hex ? 2 : 10, -exp);
    if (e >= 0) c *= pow(2, e); else a *= pow(2, -e);
    if (a == c) return f;
    return (a > c) == (g > fv) ? Math.fround(g) : f;
});
// clang-format on

bool isDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c | 32) >= 'a' && (c | 32) <= 'f'));
}

// How many of the letters of word (lower case) s starts with, in either case.
int matching(const char* s, const char* word) {
    int i = 0;
    while (word[i] && (s[i] | 32) == word[i]) ++i;
    return i;
}

double parse(const char* s, char** end, bool single) {
    const char* p = s;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const double sign = negative ? -1.0 : 1.0;

    if (matching(p, "inf") == 3) {
        if (end) *end = const_cast<char*>(p + (matching(p, "infinity") == 8 ? 8 : 3));
        return sign * HUGE_VAL;
    }
    if (matching(p, "nan") == 3) {
        const char* q = p + 3;
        if (*q == '(') {
            const char* r = q + 1;
            while (isDigit(*r, false) || ((*r | 32) >= 'a' && (*r | 32) <= 'z') || *r == '_') ++r;
            if (*r == ')') q = r + 1;
        }
        if (end) *end = const_cast<char*>(q);
        return NAN;
    }

    const bool hex = p[0] == '0' && (p[1] | 32) == 'x';
    const char* start = hex ? p + 2 : p;
    const char* q = start;
    bool digits = false, nonzero = false;
    for (bool point = false;; ++q) {
        if (isDigit(*q, hex)) {
            digits = true;
            nonzero = nonzero || *q != '0';
        } else if (*q == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        // "0x" without hexadecimal digits is the number 0 followed by the x.
        if (end) *end = const_cast<char*>(hex ? p + 1 : s);
        return hex ? sign * 0.0 : 0.0;
    }
    if ((*q | 32) == (hex ? 'p' : 'e')) {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (isDigit(*e, false)) {
            while (isDigit(*e, false)) ++e;
            q = e;
        }
    }
    if (end) *end = const_cast<char*>(q);

    const double v = lv_number_value(start, int(q - start), hex, single);
    const double smallest = single ? FLT_MIN : DBL_MIN;
    if (std::isinf(v) || (nonzero && v < smallest)) errno = ERANGE;
    return sign * v;
}

} // namespace

extern "C" {

double strtod(const char* s, char** end) {
    return parse(s, end, false);
}

float strtof(const char* s, char** end) {
    return float(parse(s, end, true));
}

long double strtold(const char* s, char** end) {
    return parse(s, end, false);
}

// The locale's variants, defined alongside in the library: a number reads the same in every one.
double strtod_l(const char* s, char** end, struct __locale_struct*) {
    return parse(s, end, false);
}

float strtof_l(const char* s, char** end, struct __locale_struct*) {
    return float(parse(s, end, true));
}

long double strtold_l(const char* s, char** end, struct __locale_struct*) {
    return parse(s, end, false);
}

} // extern "C"
