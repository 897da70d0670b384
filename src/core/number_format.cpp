#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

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

QString dartDoubleQ(double v) { return QString::fromLatin1(dartDouble(v)); }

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

std::string fixedDecimals(double v, int digits) {
    if (std::isnan(v) || std::isinf(v) || std::fabs(v) >= 1e21) return dartDouble(v);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    // glibc rounds the exact binary value correctly but breaks exact ties to even;
    // Dart breaks them away from zero. A tie is rare: look at a longer expansion.
    char longer[512];
    std::snprintf(longer, sizeof longer, "%.*f", digits + 30, v);
    const char* dot = std::strchr(longer, '.');
    if (!dot) return buf;
    const char* tail = dot + 1 + digits;
    if (tail[0] != '5') return buf;
    for (const char* p = tail + 1; *p; ++p)
        if (*p != '0') return buf;
    // Confirm the tie against the full exact expansion (a double has at most 1074 decimals).
    std::vector<char> exact(1400);
    std::snprintf(exact.data(), exact.size(), "%.1100f", v);
    const char* edot = std::strchr(exact.data(), '.');
    const char* etail = edot + 1 + digits;
    if (etail[0] != '5') return buf;
    for (const char* p = etail + 1; *p; ++p)
        if (*p != '0') return buf;
    // Exact tie: truncate and round away from zero.
    std::string truncated(exact.data(), static_cast<size_t>(etail - exact.data()));
    if (digits == 0) truncated.pop_back();  // drop the '.'
    return bumpMagnitude(truncated);
}

QString fixedDecimalsQ(double v, int digits) {
    return QString::fromLatin1(fixedDecimals(v, digits));
}

}  // namespace vtn
