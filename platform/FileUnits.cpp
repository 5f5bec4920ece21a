#include "FileUnits.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "RawFile.h"
#include "RawWrite.h"

namespace zodira::platform {

namespace {

constexpr std::size_t maxNameLength = 1000;
constexpr std::size_t readBufferSize = 4096;
constexpr std::size_t maxConnections = 16;
constexpr std::int32_t standardErrorUnit = 0;
constexpr std::int32_t standardOutputUnit = 6;
// What fills a read field behind a shorter line, as the callers' fixed-length texts are padded.
constexpr char fieldPadding = ' ';

// Where records are written, and how much of a line ending a torn record still owes it.
struct WriteTarget {
    FileHandle file = 0;  // meaningful only while in use; zero keeps the tables in .bss
    std::size_t endingOwed = 0;
};

struct Connection {
    bool inUse = false;
    std::int32_t unit = 0;
    bool reading = false;
    WriteTarget target;
    std::uint64_t unread = 0;  // bytes of the file still to be read, from its size at the open
    std::size_t next = 0;      // the unread bytes of the read buffer are [next, filled)
    std::size_t filled = 0;
};

// Static tables: the service allocates nothing.
constinit std::array<Connection, maxConnections> connections{};
// Connections not in use, so that a search stops once it has seen all those in use: a unit that
// is not connected (the standard streams) is then known after the few entries in use. Counted
// down from the table's size, which puts it in initialised data, at its end: on the page that
// loading the library writes anyway, so that unloading a library that connected nothing touches
// no page of the tables.
constinit std::size_t connectionsFree = maxConnections;
constinit WriteTarget standardError{};
constinit WriteTarget standardOutput{};
constinit std::array<char, maxNameLength + 1> pathBuffer{};
constinit std::array<char, maxRecordLength + lineEnding.size()> recordBuffer{};
// Each connection's read buffer, kept apart so that the table stays small to search, and
// defined after the rest, so that the state that every write reads is not spread over pages
// on either side of it.
constinit std::array<std::array<char, readBufferSize>, maxConnections> readBuffers{};

const char* terminated(std::string_view name) {
    const std::size_t length = std::min(name.size(), maxNameLength);
    std::copy_n(name.data(), length, pathBuffer.data());
    pathBuffer[length] = '\0';
    return pathBuffer.data();
}

Connection* find(std::int32_t unit) {
    const std::size_t inUse = maxConnections - connectionsFree;
    std::size_t seen = 0;
    for (Connection& connection : connections) {
        if (seen == inUse) break;
        if (!connection.inUse) continue;
        if (connection.unit == unit) return &connection;
        ++seen;
    }
    return nullptr;
}

void disconnect(Connection& connection) {
    closeFile(connection.target.file);
    connection = Connection{};
    ++connectionsFree;
}

Connection* connect(std::int32_t unit, FileHandle file, bool reading) {
    if (Connection* previous = find(unit)) disconnect(*previous);
    if (file == noFile) return nullptr;
    for (Connection& connection : connections) {
        if (!connection.inUse) {
            connection = Connection{};
            connection.inUse = true;
            --connectionsFree;
            connection.unit = unit;
            connection.reading = reading;
            connection.target.file = file;
            return &connection;
        }
    }
    closeFile(file);
    return nullptr;
}

// A standard stream as a target; its owed line ending is dropped when the host has put another
// file behind the stream since the record was torn.
WriteTarget* standardTarget(WriteTarget& target, StandardStream stream) {
    const FileHandle file = standardStream(stream);
    if (file == noFile) return nullptr;
    if (file != target.file) target = WriteTarget{file, 0};
    return &target;
}

// Where a write to `unit` goes: its connection, a preconnected standard stream, or a newly
// created "fort.N".
WriteTarget* writeTarget(std::int32_t unit) {
    if (Connection* connection = find(unit)) return connection->reading ? nullptr : &connection->target;
    if (unit == standardErrorUnit) return standardTarget(standardError, StandardStream::error);
    if (unit == standardOutputUnit) return standardTarget(standardOutput, StandardStream::output);
    char name[24] = "fort.";
    *std::to_chars(name + 5, name + sizeof name - 1, unit).ptr = '\0';
    Connection* created = connect(unit, openForWriting(name), false);
    return created != nullptr ? &created->target : nullptr;
}

char* readBuffer(const Connection& connection) {
    return readBuffers[static_cast<std::size_t>(&connection - connections.data())].data();
}

Connection* readSource(std::int32_t unit) {
    Connection* connection = find(unit);
    return connection != nullptr && connection->reading ? connection : nullptr;
}

bool refill(Connection& connection) {
    if (connection.next < connection.filled) return true;
    connection.next = 0;
    connection.filled = 0;
    if (connection.unread == 0) return false;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(connection.unread, readBufferSize));
    const std::ptrdiff_t count = readSome(connection.target.file, readBuffer(connection), wanted);
    if (count <= 0) {
        connection.unread = 0;
        return false;
    }
    connection.filled = static_cast<std::size_t>(count);
    connection.unread -= connection.filled;
    return true;
}

// Writes what a torn record still owes of its line ending; false while some of it stays owed.
bool settleTornRecord(WriteTarget& target) {
    if (target.endingOwed == 0) return true;
    const std::string_view owed(lineEnding.data() + lineEnding.size() - target.endingOwed, target.endingOwed);
    target.endingOwed -= writeAll(target.file, owed.data(), owed.size());
    return target.endingOwed == 0;
}

// After a write that stopped `written` bytes into `records`: the start of the torn record is
// cut back to, or, where the file cannot take bytes back, the record is owed its line ending.
void mendTornRecord(WriteTarget& target, std::string_view records, std::size_t written) {
    const std::size_t lastEnding = std::string_view(records.data(), written).rfind(lineEnding.back());
    const std::size_t recordStart = lastEnding == std::string_view::npos ? 0 : lastEnding + 1;
    const std::size_t fragment = written - recordStart;
    if (fragment == 0 || takeBack(target.file, fragment)) return;
    const std::string_view tornPart(records.data() + recordStart, fragment);
    const bool endingBegun = lineEnding.size() > 1 && tornPart.back() == lineEnding.front();
    target.endingOwed = lineEnding.size() - (endingBegun ? 1 : 0);
    settleTornRecord(target);
}

}  // namespace

void openUnit(std::int32_t unit, std::string_view fileName, OpenStatus status) {
    const char* path = terminated(fileName);
    if (status == OpenStatus::old) {
        std::uint64_t size = 0;
        if (Connection* connection = connect(unit, openForReading(path, size), true)) connection->unread = size;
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
        const char* buffer = readBuffer(*connection);
        const char* begin = buffer + connection->next;
        const char* end = buffer + connection->filled;
        const char* newline = std::find(begin, end, '\n');
        const std::size_t taken = std::min(static_cast<std::size_t>(newline - begin), field.size() - length);
        std::copy_n(begin, taken, field.data() + length);
        length += taken;
        lineEnded = newline != end;
        connection->next = static_cast<std::size_t>(newline - buffer) + (lineEnded ? 1 : 0);
    }
    if (length > 0 && field[length - 1] == '\r') --length;
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(), fieldPadding);
}

void writeRecords(std::int32_t unit, std::string_view records) {
    if (records.empty()) return;
    WriteTarget* target = writeTarget(unit);
    if (target == nullptr || !settleTornRecord(*target)) return;
    const std::size_t written = writeAll(target->file, records.data(), records.size());
    if (written < records.size()) mendTornRecord(*target, records, written);
}

void writeLine(std::int32_t unit, std::string_view line) {
    const std::size_t length = std::min(line.size(), maxRecordLength);
    std::copy_n(line.data(), length, recordBuffer.data());
    std::copy(lineEnding.begin(), lineEnding.end(), recordBuffer.begin() + static_cast<std::ptrdiff_t>(length));
    writeRecords(unit, {recordBuffer.data(), length + lineEnding.size()});
}

void writeEmptyLine(std::int32_t unit) { writeRecords(unit, lineEnding); }

void closeUnit(std::int32_t unit) {
    if (Connection* connection = find(unit)) disconnect(*connection);
}

void closeEveryUnit() {
    if (connectionsFree == maxConnections) return;
    for (Connection& connection : connections) {
        if (connection.inUse) disconnect(connection);
    }
}

}  // namespace zodira::platform
