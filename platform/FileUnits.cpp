#include "FileUnits.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "FixedText.h"
#include "RawFile.h"

namespace zodira::platform {

namespace {

constexpr std::size_t maxNameLength = 1000;
constexpr std::size_t readBufferSize = 4096;
constexpr std::size_t maxWrittenLine = 1024;

struct Connection {
    bool inUse = false;
    std::int32_t unit = 0;
    FileHandle file = 0;  // meaningful only while inUse; zero keeps the table in .bss
    bool reading = false;
    bool borrowed = false;  // a standard stream, which stays open when its unit is closed
    std::size_t next = 0;  // the unread bytes of `buffer` are [next, filled)
    std::size_t filled = 0;
    bool exhausted = false;
    std::array<char, readBufferSize> buffer{};
};

// Static tables: the service allocates nothing.
constinit std::array<Connection, 16> connections{};
constinit std::array<char, maxNameLength + 1> pathBuffer{};
constinit std::array<char, maxWrittenLine + lineEnding.size()> lineBuffer{};

const char* terminated(std::string_view name) {
    const std::size_t length = std::min(name.size(), maxNameLength);
    std::copy_n(name.data(), length, pathBuffer.data());
    pathBuffer[length] = '\0';
    return pathBuffer.data();
}

Connection* find(std::int32_t unit) {
    for (Connection& connection : connections) {
        if (connection.inUse && connection.unit == unit) return &connection;
    }
    return nullptr;
}

void disconnect(std::int32_t unit) {
    if (Connection* connection = find(unit)) {
        if (!connection->borrowed) closeFile(connection->file);
        *connection = Connection{};
    }
}

Connection* connect(std::int32_t unit, FileHandle file, bool reading, bool borrowed = false) {
    disconnect(unit);
    if (file == noFile) return nullptr;
    for (Connection& connection : connections) {
        if (!connection.inUse) {
            connection = Connection{};
            connection.inUse = true;
            connection.unit = unit;
            connection.file = file;
            connection.reading = reading;
            connection.borrowed = borrowed;
            return &connection;
        }
    }
    if (!borrowed) closeFile(file);
    return nullptr;
}

// Where a write to `unit` goes: its connection, a preconnected standard stream, or a newly
// created "fort.N".
FileHandle writeTarget(std::int32_t unit) {
    if (const Connection* connection = find(unit)) return connection->reading ? noFile : connection->file;
    if (unit == 0) return standardStream(StandardStream::error);
    if (unit == 6) return standardStream(StandardStream::output);
    char name[24] = "fort.";
    *std::to_chars(name + 5, name + sizeof name - 1, unit).ptr = '\0';
    const Connection* created = connect(unit, openForWriting(name), false);
    return created != nullptr ? created->file : noFile;
}

// The connection a read from `unit` uses; standard input is connected on first use.
Connection* readSource(std::int32_t unit) {
    Connection* connection = find(unit);
    if (connection == nullptr && unit == 5) {
        connection = connect(unit, standardStream(StandardStream::input), true, true);
    }
    return connection != nullptr && connection->reading ? connection : nullptr;
}

bool refill(Connection& connection) {
    if (connection.next < connection.filled) return true;
    if (connection.exhausted) return false;
    const std::ptrdiff_t count = readSome(connection.file, connection.buffer.data(), connection.buffer.size());
    connection.next = 0;
    connection.filled = count > 0 ? static_cast<std::size_t>(count) : 0;
    connection.exhausted = count <= 0;
    return count > 0;
}

}  // namespace

void openUnit(std::int32_t unit, std::string_view fileName, OpenStatus status) {
    const char* path = terminated(fileName);
    if (status == OpenStatus::old) {
        connect(unit, openForReading(path), true);
    } else {
        connect(unit, openForWriting(path), false);
    }
}

bool fileExists(std::string_view fileName) { return platform::fileExists(terminated(fileName)); }

bool atEndOfFile(std::int32_t unit) {
    Connection* connection = readSource(unit);
    return connection == nullptr || !refill(*connection);
}

void readLine(std::int32_t unit, std::span<char> field) {
    std::size_t length = 0;
    bool lineEnded = false;
    Connection* connection = readSource(unit);
    while (connection != nullptr && !lineEnded && refill(*connection)) {
        const char* begin = connection->buffer.data() + connection->next;
        const char* end = connection->buffer.data() + connection->filled;
        const char* newline = std::find(begin, end, '\n');
        const std::size_t taken = std::min(static_cast<std::size_t>(newline - begin), field.size() - length);
        std::copy_n(begin, taken, field.data() + length);
        length += taken;
        lineEnded = newline != end;
        connection->next = static_cast<std::size_t>(newline - connection->buffer.data()) + (lineEnded ? 1 : 0);
    }
    if (length > 0 && field[length - 1] == '\r') --length;
    fillText(field.subspan(length), {});
}

void writeLine(std::int32_t unit, std::string_view line) {
    const FileHandle file = writeTarget(unit);
    if (file == noFile) return;
    if (line.size() > maxWrittenLine) {
        writeAll(file, line.data(), line.size());
        writeAll(file, lineEnding.data(), lineEnding.size());
        return;
    }
    // One system call per line, so that a line is never split by a crash between writes.
    std::copy(line.begin(), line.end(), lineBuffer.begin());
    std::copy(lineEnding.begin(), lineEnding.end(), lineBuffer.begin() + static_cast<std::ptrdiff_t>(line.size()));
    writeAll(file, lineBuffer.data(), line.size() + lineEnding.size());
}

void writeEmptyLine(std::int32_t unit) { writeLine(unit, {}); }

void closeUnit(std::int32_t unit) { disconnect(unit); }

void closeEveryUnit() {
    for (const Connection& connection : connections) {
        if (connection.inUse) disconnect(connection.unit);
    }
}

}  // namespace zodira::platform
