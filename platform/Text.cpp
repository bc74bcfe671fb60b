#include "platform/Text.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace platform {

namespace {

// "SHIFT_JIS" maps 0x5C to the yen sign, which breaks paths: CP932 keeps it a backslash.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    // Returns false at the first unconvertible sequence when skipBad is false.
    bool Run(std::string_view in, std::string& out, bool skipBad) {
        std::lock_guard lock(m_mutex);
        out.clear();
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[256];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof(buf);
            size_t r = iconv(m_cd, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                if (!skipBad) return false;
                out += "\xEF\xBF\xBD";
                // A lead byte with a bad or missing trail byte: drop the lead byte only.
                ++src;
                --left;
            }
        }
        return true;
    }

private:
    iconv_t m_cd;
    std::mutex m_mutex;
};

Converter& ToUtf8() {
    static Converter c("UTF-8", "CP932");
    return c;
}

Converter& ToSjis() {
    static Converter c("CP932", "UTF-8");
    return c;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
    ToUtf8().Run(sjis, out, true);
    return out;
}

bool Utf8ToSjis(std::string_view utf8, std::string& out) {
    return ToSjis().Run(utf8, out, false);
}

}  // namespace platform
