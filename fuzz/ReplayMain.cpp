// Runs a fuzz target without libFuzzer, for the ordinary build's test suite: every file of the
// seed corpus, then a fixed number of inputs mutated from them by a seeded generator (bytes
// flipped, inserted, erased, repeated, spliced from two seeds, and tokens the targets care
// about), so every run feeds the same inputs. A broken property aborts, as under libFuzzer.
//
//   <target>-replay CORPUS_DIR [MUTATIONS]

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace {

class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        m_state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    qsizetype below(qsizetype n) { return n <= 0 ? 0 : static_cast<qsizetype>(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state;
};

const char *const kTokens[] = { "{", "}", "[", "]", ",", ":", "\"", "\\", "\\u0000", "\\ud800", "null",
    "true", "false", "-0", "1e400", "4294967296", "-2147483649", "1.5", "\"\"", "\"@A\"", "\"@B\"",
    "\"account\":{\"id\":1,\"credential\":\"@A\"}", "\"request\":1009",
    "\"subRequest\":", "\"player\":", "\"friend\":{}", "\"permissions\":[]", "\"gameMatrix\":[[1]]",
    "\"powerUpPrice\":{\"a\":1}", "\"file\":{\"data\":\"AAAA\"}", "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x05",
    "\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09", "\xc3\xa9", "\xff", "\xf0\x9f\x98\x80" };

QByteArray token(Random &r)
{
    const char *t = kTokens[r.below(sizeof kTokens / sizeof kTokens[0])];
    // The frame prefixes hold zero bytes, so they are taken at their full length.
    const qsizetype n = t[0] == '\0' || t[0] == '\x09' ? 10 : qsizetype(std::strlen(t));
    return QByteArray(t, n);
}

QByteArray mutate(const QList<QByteArray> &seeds, Random &r)
{
    QByteArray d = seeds.isEmpty() ? QByteArray() : seeds.at(r.below(seeds.size()));
    const int steps = 1 + int(r.below(4));
    for (int s = 0; s < steps; ++s) {
        const qsizetype at = r.below(d.size() + 1);
        switch (r.below(7)) {
        case 0:
            if (!d.isEmpty())
                d[r.below(d.size())] ^= char(1 << r.below(8));
            break;
        case 1:
            d.insert(at, char(r.below(256)));
            break;
        case 2:
            d.remove(at, 1 + r.below(8));
            break;
        case 3:
            d.insert(at, token(r));
            break;
        case 4:
            if (!d.isEmpty()) {
                const qsizetype from = r.below(d.size());
                d.insert(at, d.mid(from, 1 + r.below(16)));
            }
            break;
        case 5:
            if (!seeds.isEmpty()) {
                const QByteArray &other = seeds.at(r.below(seeds.size()));
                d = d.left(at) + other.mid(r.below(other.size() + 1));
            }
            break;
        default:
            if (!d.isEmpty())
                d[r.below(d.size())] = char(r.below(256));
            break;
        }
    }
    return d;
}

const QByteArray *g_current = nullptr;

// On a broken property: the input that broke it, in C escapes, for a test log.
void reportInput(int)
{
    if (g_current) {
        std::fprintf(stderr, "input (%lld bytes): \"", static_cast<long long>(g_current->size()));
        for (char c : *g_current) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u < 0x7f && u != '"' && u != '\\')
                std::fputc(u, stderr);
            else
                std::fprintf(stderr, "\\x%02x", u);
        }
        std::fprintf(stderr, "\"\n");
    }
    std::signal(SIGABRT, SIG_DFL);
}

void run(const QByteArray &input)
{
    g_current = &input;
    LLVMFuzzerTestOneInput(
        reinterpret_cast<const std::uint8_t *>(input.constData()), static_cast<std::size_t>(input.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
        return 2;
    }
    std::signal(SIGABRT, reportInput);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3000;

    QList<QByteArray> seeds;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            seeds.append(f.readAll());
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    for (const QByteArray &s : seeds)
        run(s);
    Random r(0x6C756D656E6Full);
    for (long i = 0; i < mutations; ++i)
        run(mutate(seeds, r));
    std::printf(
        "%lld seeds and %ld mutated inputs passed\n", static_cast<long long>(seeds.size()), mutations);
    return 0;
}
