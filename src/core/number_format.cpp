#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vtn {

std::string dartDouble(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";

    // Shortest round-trip digits in scientific form: d.ddddde[+-]x
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string out;
    size_t pos = 0;
    if (sci[0] == '-') {
        out.push_back('-');
        pos = 1;
    }
    const size_t ePos = sci.find('e');
    std::string digits;
    for (size_t i = pos; i < ePos; ++i)
        if (sci[i] != '.') digits.push_back(sci[i]);
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    // value = 0.d1d2...dk * 10^n
    const int k = static_cast<int>(digits.size());
    const int n = exp10 + 1;
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<size_t>(n));
        out.push_back('.');
        out += digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out.push_back(n - 1 >= 0 ? '+' : '-');
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

QString dartDoubleQ(double v) {
    return QString::fromLatin1(dartDouble(v));
}

namespace {

// Rounds the decimal text "[-]ddd.ddd" (exact, longer than wanted) up by one unit
// in the last kept place, in magnitude.
std::string bumpMagnitude(std::string s) {
    int i = static_cast<int>(s.size()) - 1;
    while (i >= 0) {
        char& c = s[static_cast<size_t>(i)];
        if (c == '.' || c == '-') {
            --i;
            continue;
        }
        if (c == '9') {
            c = '0';
            --i;
            continue;
        }
        ++c;
        return s;
    }
    const size_t at = (!s.empty() && s[0] == '-') ? 1 : 0;
    s.insert(at, 1, '1');
    return s;
}

}  // namespace

namespace {

__extension__ typedef unsigned __int128 u128;  // GCC and clang both have it

const std::uint64_t kPow10[] = {1ull,
                                10ull,
                                100ull,
                                1000ull,
                                10000ull,
                                100000ull,
                                1000000ull,
                                10000000ull,
                                100000000ull,
                                1000000000ull,
                                10000000000ull,
                                100000000000ull,
                                1000000000000ull,
                                10000000000000ull,
                                100000000000000ull,
                                1000000000000000ull};

// Exact integer rounding for the common case (|v| < 2^53, up to 15 decimals): v = m * 2^e, so
// v * 10^d = m * 10^d * 2^e fits in 128 bits. Returns the length written, or 0 to fall back.
int fixedDecimalsFast(double v, int digits, char* out) {
    if (digits < 0 || digits > 15 || !(std::fabs(v) < 9007199254740992.0)) return 0;
    int e = 0;
    const double frac = std::frexp(std::fabs(v), &e);  // |v| = frac * 2^e, frac in [0.5, 1)
    const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 53));  // exact
    e -= 53;
    u128 q = static_cast<u128>(m) * kPow10[digits];
    if (e >= 0) {
        q <<= e;  // |v| < 2^53 keeps this within 2^(53+50)
    } else if (-e >= 120) {
        q = 0;  // far below one unit of the last decimal
    } else {
        const int shift = -e;
        const u128 one = 1;
        const u128 rem = q & ((one << shift) - 1);
        q >>= shift;
        if (rem >= (one << (shift - 1))) ++q;  // halves away from zero
    }
    char digitsBuf[48];
    int n = 0;
    do {
        digitsBuf[n++] = static_cast<char>('0' + static_cast<int>(q % 10));
        q /= 10;
    } while (q != 0);
    while (n <= digits) digitsBuf[n++] = '0';  // at least one digit before the point
    int len = 0;
    if (std::signbit(v)) out[len++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        out[len++] = digitsBuf[i];
        if (i == digits && digits > 0) out[len++] = '.';
    }
    out[len] = 0;
    return len;
}

}  // namespace

std::string fixedDecimals(double v, int digits) {
    char fast[64];
    if (const int len = fixedDecimalsFast(v, digits, fast)) return std::string(fast, len);
    return fixedDecimalsByPrintf(v, digits);
}

std::string fixedDecimalsByPrintf(double v, int digits) {
    if (std::isnan(v) || std::isinf(v) || std::fabs(v) >= 1e21) return dartDouble(v);
    char buf[400];
    // A value lies exactly halfway between two results of `digits` decimals exactly when
    // v * 2^(digits+1) is an odd integer (v * 10^digits is then k + 1/2). Scaling by a power
    // of two is exact, so this test is exact too.
    const double w = std::ldexp(v, digits + 1);
    const bool tie = w == std::trunc(w) && std::fmod(w, 2.0) != 0;
    if (!tie) {
        // Not a tie: glibc rounds the exact binary value correctly.
        std::snprintf(buf, sizeof buf, "%.*f", digits, v);
        return buf;
    }
    // A tie has exactly digits+1 decimals, the last one a 5: print it exactly, drop the 5 and
    // round away from zero, as Dart does (glibc would round to even).
    std::snprintf(buf, sizeof buf, "%.*f", digits + 1, v);
    std::string truncated(buf);
    truncated.pop_back();
    if (digits == 0) truncated.pop_back();  // the '.'
    return bumpMagnitude(truncated);
}

void appendFixedDecimals(QString& out, double v, int digits) {
    char fast[64];
    if (const int len = fixedDecimalsFast(v, digits, fast))
        out.append(QLatin1String(fast, len));
    else
        out.append(QLatin1String(fixedDecimalsByPrintf(v, digits)));
}

void appendDartDouble(QString& out, double v) {
    out.append(QLatin1String(dartDouble(v)));
}

QString fixedDecimalsQ(double v, int digits) {
    return QString::fromLatin1(fixedDecimals(v, digits));
}

}  // namespace vtn
