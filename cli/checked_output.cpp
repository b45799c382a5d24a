#include "cli/checked_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>

#include "cli/headless_commands.h"

namespace klikomat {

namespace {

// A stream buffer over a C stream that keeps why its first write failed:
// behind std::cout's buffering a failure shows only at the last flush, when
// errno no longer says why. Output after a failure is dropped.
class CheckedOutput final : public std::streambuf {
public:
    explicit CheckedOutput(std::FILE* file) : m_file(file) { setp(m_buffer, m_buffer + sizeof m_buffer); }

    // Writes what is held: 0, or the errno of the first write that failed.
    int Finish() {
        Drain();
        return m_error;
    }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain() {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        if (m_error == 0 && size > 0) {
            errno = 0;
            if (std::fwrite(pbase(), 1, size, m_file) != size || std::fflush(m_file) != 0) {
                m_error = errno != 0 ? errno : EIO;
            }
        }
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return m_error == 0;
    }

    std::FILE* m_file;
    int m_error = 0;
    char m_buffer[16384];
};

}  // namespace

int WithCheckedOutput(std::ostream& err, const std::function<int(std::ostream& out)>& print) {
    CheckedOutput buffer(stdout);
    std::ostream out(&buffer);
    const int status = print(out);
    const int error = buffer.Finish();
    if (error == 0) return status;
    err << "Klikomat: cannot write the output: " << std::strerror(error) << '\n';
    return kExitFailure;
}

}  // namespace klikomat
