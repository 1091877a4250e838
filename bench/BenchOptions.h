// The command line of every benchmark, read by one parser: each program lists the options it
// takes (the drawing ones share a window size, counts, frames and warm-up frames), and they
// may come in any order. --help prints the usage and ends the program with status 0; an
// option it does not know or a value it cannot read prints the reason and the usage on
// stderr, and ends it with status 2. Header-only; no drawing here.
//
//   zvbench::DrawingOptions options{1280, 720, {1000, 10000}, 200, 20};
//   zvbench::OptionParser parser("bench_x", "draws N sprites ...");
//   addDrawingOptions(parser, options, "sprites", "sprites on screen");
//   if (const int status = parser.parse(argc, argv); status >= 0) return status;
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zvbench {

class OptionParser {
public:
    // `program` and a line on what it does head the usage.
    OptionParser(const char* program, const char* summary) : program(program), summary(summary) {}

    // --<name> N, a whole number from `min` to `max`.
    void number(const char* name, long* value, long min, long max, const char* what) {
        add(name, "N", what, std::to_string(*value),
            [=](const char* text) { return wholeNumber(text, '\0', min, max, value) != nullptr; });
    }
    void number(const char* name, int* value, int min, int max, const char* what) {
        add(name, "N", what, std::to_string(*value), [=](const char* text) {
            long v = 0;
            if (!wholeNumber(text, '\0', min, max, &v)) return false;
            *value = static_cast<int>(v);
            return true;
        });
    }
    // --<name> N[,N...], each from 1 to 1,000,000; the list replaces the default.
    void counts(const char* name, std::vector<int>* values, const char* what) {
        add(name, "N[,N...]", what, joined(*values), [=](const char* text) {
            std::vector<int> read;
            for (const char* p = text;; p++) {
                long v = 0;
                p = wholeNumber(p, ',', 1, 1000000, &v);
                if (!p) return false;
                read.push_back(static_cast<int>(v));
                if (*p == '\0') break;
            }
            *values = read;
            return true;
        });
    }
    // --size WxH, pixels.
    void size(int* width, int* height) {
        add("size", "WxH", "window size in pixels",
            std::to_string(*width) + "x" + std::to_string(*height), [=](const char* text) {
                long w = 0, h = 0;
                const char* x = wholeNumber(text, 'x', 1, 16384, &w);
                if (!x || *x != 'x' || !wholeNumber(x + 1, '\0', 1, 16384, &h)) return false;
                *width = static_cast<int>(w);
                *height = static_cast<int>(h);
                return true;
            });
    }
    // --<name> A[,B...], each one of `allowed`; the list replaces the default.
    void names(const char* name, std::vector<std::string>* values,
               const std::vector<std::string>& allowed, const char* what) {
        std::string choices;
        for (const std::string& a : allowed) choices += (choices.empty() ? "" : ",") + a;
        add(name, "A[,B...]", (std::string(what) + ": " + choices).c_str(), joined(*values),
            [=](const char* text) {
                std::vector<std::string> read;
                std::string item;
                for (const char* p = text;; p++) {
                    if (*p != ',' && *p != '\0') {
                        item += *p;
                        continue;
                    }
                    bool known = false;
                    for (const std::string& a : allowed) known = known || a == item;
                    if (!known) return false;
                    read.push_back(item);
                    item.clear();
                    if (*p == '\0') break;
                }
                *values = read;
                return true;
            });
    }
    // --<name>, no value: sets *on.
    void flag(const char* name, bool* on, const char* what) {
        options.push_back({name, "", what, "", [=](const char*) { return *on = true; }});
    }

    // Reads every argument after the program name. -1 when the program goes on; otherwise
    // the status it should end with (the usage or the error printed).
    int parse(int argc, char** argv) const {
        for (int i = 1; i < argc; i++) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                usage(stdout);
                return 0;
            }
            const Option* option = nullptr;
            for (const Option& o : options) {
                if (arg == "--" + o.name) option = &o;
            }
            if (!option) return error(("unknown option " + arg).c_str());
            const bool takesValue = !option->value.empty();
            if (takesValue && i + 1 >= argc) return error((arg + " needs a value").c_str());
            const char* value = takesValue ? argv[++i] : "";
            if (!option->read(value)) return error(("cannot read " + arg + " " + value).c_str());
        }
        return -1;
    }

    // The usage line; with `full`, what the program does and every option with its default.
    void usage(std::FILE* out, bool full = true) const {
        std::string line = "usage: " + program;
        for (const Option& o : options)
            line += " [--" + o.name + (o.value.empty() ? "" : " " + o.value) + "]";
        std::fprintf(out, "%s\n", line.c_str());
        if (!full) {
            std::fprintf(out, "(--help says more)\n");
            return;
        }
        // The summary wrapped at 96 columns.
        std::string text;
        size_t width = 0;
        for (size_t at = 0; at < summary.size();) {
            size_t end = summary.find(' ', at);
            if (end == std::string::npos) end = summary.size();
            const std::string word = summary.substr(at, end - at);
            if (width > 0 && width + 1 + word.size() > 96) {
                text += "\n";
                width = 0;
            } else if (width > 0) {
                text += " ";
                width++;
            }
            text += word;
            width += word.size();
            at = end + 1;
        }
        std::fprintf(out, "%s\n", text.c_str());
        for (const Option& o : options) {
            const std::string left = "  --" + o.name + (o.value.empty() ? "" : " " + o.value);
            const std::string fallback = o.fallback.empty() ? "" : " (" + o.fallback + ")";
            std::fprintf(out, "%-28s %s%s\n", left.c_str(), o.what.c_str(), fallback.c_str());
        }
        std::fprintf(out, "%-28s %s\n", "  --help", "this text");
    }

private:
    struct Option {
        std::string name, value, what, fallback; // value: how the value is written, "" for none
        std::function<bool(const char*)> read;   // false when the value cannot be read
    };

    void add(const char* name, const char* value, const char* what, const std::string& fallback,
             std::function<bool(const char*)> read) {
        options.push_back({name, value, what, fallback, std::move(read)});
    }

    int error(const char* what) const {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), what);
        usage(stderr, false);
        return 2;
    }

    // A whole number from min to max at the start of `text`, ended by the end of the text or
    // by `end`: where it ended, or null.
    static const char* wholeNumber(const char* text, char end, long min, long max, long* out) {
        if (*text < '0' || *text > '9') return nullptr; // no sign, no blank
        errno = 0;
        char* stop = nullptr;
        const long v = std::strtol(text, &stop, 10);
        if (errno != 0 || v < min || v > max) return nullptr;
        if (*stop != '\0' && *stop != end) return nullptr;
        *out = v;
        return stop;
    }

    template <typename T> static std::string joined(const std::vector<T>& values) {
        std::string text;
        for (const T& v : values) {
            if (!text.empty()) text += ",";
            if constexpr (std::is_same_v<T, std::string>) text += v;
            else text += std::to_string(v);
        }
        return text;
    }

    std::string program, summary;
    std::vector<Option> options;
};

// What the drawing benchmarks share, so each can be given the work another program (a peer
// engine, the bare-GL floor) does.
struct DrawingOptions {
    int width = 1280;
    int height = 720;
    std::vector<int> counts; // sprites or boxes, one case each
    int frames = 200;        // timed
    int warmUp = 20;         // drawn before the timed ones
};

// --size, --<countName> (what the counts are), --frames and --warmup.
inline void addDrawingOptions(OptionParser& parser, DrawingOptions& options, const char* countName,
                              const char* countWhat) {
    parser.size(&options.width, &options.height);
    parser.counts(countName, &options.counts, countWhat);
    parser.number("frames", &options.frames, 1, 1000000, "frames timed");
    parser.number("warmup", &options.warmUp, 0, 1000000, "frames drawn before the timed ones");
}

} // namespace zvbench
