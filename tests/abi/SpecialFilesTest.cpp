// Files that exist but are no regular file, and a host that closed a standard stream, through the
// exports. No call blocks or loops on them, the header never reads the host's standard input,
// and the log never lands on a standard stream's descriptor.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "MessagesAbiTest.h"
#include "StandardStreamRedirect.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const std::string defaultRelease = "                           Release 16.xx.xxxx";
const std::string releaseOnStandardInput = "ZodiraRelease = 66.66\n";

// Standard input taken, for the life of the object, from a file that holds a release line.
class ReleaseOnStandardInput {
public:
    ReleaseOnStandardInput() {
        std::ofstream(file, std::ios::binary) << releaseOnStandardInput;
        input_.emplace(streams::Stream::input, file, streams::Target::existing);
        EXPECT_TRUE(input_->redirected());
    }
    // How far standard input has been read.
    std::int64_t position() const {
#if defined(_WIN32)
        LARGE_INTEGER position{};
        SetFilePointerEx(GetStdHandle(STD_INPUT_HANDLE), LARGE_INTEGER{}, &position, FILE_CURRENT);
        return position.QuadPart;
#else
        return lseek(STDIN_FILENO, 0, SEEK_CUR);
#endif
    }

private:
    static constexpr const char* file = "standard-input.txt";
    std::optional<streams::StandardStreamRedirect> input_;
};

class SpecialFiles : public MessagesTest {
protected:
    fs::path iniFile() const { return scratch.path() / "NotSet" / "Zodira.ini"; }
    std::string releaseLineOfANewHeader() {
        special(ZODIRA_MESSAGES_HEADERS);
        const Lines listing = listingLines();
        return listing.size() >= 10 ? listing[listing.size() - 3] : "header missing";
    }
};

// The ini file exists but cannot be opened: a directory in the DLL, natively a socket.
TEST_F(SpecialFiles, AnIniFileThatCannotBeOpenedNeverLetsTheHeaderReadStandardInput) {
    fs::create_directories(iniFile().parent_path());
#if defined(_WIN32)
    fs::create_directory(iniFile());
#else
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    fs::relative(iniFile()).string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(listener);
#endif
    const ReleaseOnStandardInput input;
    EXPECT_EQ(releaseLineOfANewHeader(), defaultRelease);
    EXPECT_EQ(input.position(), 0) << "the library read standard input";
}

#if !defined(_WIN32)

// Ends the test program with SIGALRM if a call blocks for ten seconds.
class Watchdog {
public:
    Watchdog() { alarm(10); }
    ~Watchdog() { alarm(0); }
};

TEST_F(SpecialFiles, AnIniFileThatIsAFifoOrADeviceEndsTheHeaderAtOnce) {
    const Watchdog watchdog;
    fs::create_directories(iniFile().parent_path());
    const auto fifo = [this] { ASSERT_EQ(mkfifo(iniFile().c_str(), 0666), 0); };
    const auto linkTo = [this](const char* device) { fs::create_symlink(device, iniFile()); };
    const auto fifoWithAWriter = [this, &fifo] {
        fifo();
        const int reader = open(iniFile().c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = open(iniFile().c_str(), O_WRONLY);
        write(writer, releaseOnStandardInput.data(), releaseOnStandardInput.size());
        close(reader);  // the writer stays open: a reader of the FIFO would wait for more
    };
    const struct {
        const char* what;
        std::function<void()> layOut;
    } cases[] = {
        {"a FIFO without a writer", fifo},
        {"a FIFO with a writer that never ends", fifoWithAWriter},
        {"a link to a device that never ends", [&] { linkTo("/dev/zero"); }},
        {"a link to an empty device", [&] { linkTo("/dev/null"); }},
    };
    for (const auto& c : cases) {
        fs::remove(iniFile());
        c.layOut();
        EXPECT_EQ(releaseLineOfANewHeader(), defaultRelease) << c.what;
    }
}

TEST_F(SpecialFiles, ALogThatIsAFifoWithoutAReaderGoesWhereAFailedOpenSendsItsLines) {
    const Watchdog watchdog;
    ASSERT_EQ(mkfifo("log", 0666), 0);
    report(-1, "no reader", "Notice");
    EXPECT_EQ(readLines(scratch.path() / "fort.4"), inLog({{noticeAtZero, noUnit, noType, messageLine("no reader")}}));
}

TEST_F(SpecialFiles, ALogThatIsAFifoWithAReaderReceivesTheLines) {
    const Watchdog watchdog;
    ASSERT_EQ(mkfifo("log", 0666), 0);
    const int reader = open("log", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    report(-1, "through the fifo", "Notice");
    std::string received(4096, '\0');
    const ssize_t count = read(reader, received.data(), received.size());
    close(reader);
    ASSERT_GT(count, 0);
    received.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(received, "\n" + noticeAtZero + "\n" + noUnit + "\n" + noType + "\n" + messageLine("through the fifo") + "\n");
    EXPECT_FALSE(fs::exists("fort.4"));
}

TEST_F(SpecialFiles, ALogOpenedWhileStandardErrorIsClosedNeverTakesItsNumber) {
    const int savedError = dup(STDERR_FILENO);
    close(STDERR_FILENO);
    report(-1, "listing closed", "Fatal");
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    report(-1, "listing back", "Notice");

    const Lines closed = {fatalAtZero, noUnit, noType, messageLine("listing closed")};
    const Lines back = {noticeAtZero, noUnit, noType, messageLine("listing back")};
    EXPECT_EQ(logLines(), inLog({closed, back}));
    EXPECT_EQ(listingLines(), inListing({back}));
}

#endif

}  // namespace
