// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/mqtt/mqtt_options.h"

#include "meter/integer_text.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace kx::mqtt {

const char *const kMqttUsage =
    "With --mqtt mqtt://[USER@]HOST[:PORT]/PREFIX (mqtts:// for TLS) every reading also goes to the\n"
    "broker, QoS 1, on PREFIX/reading with its number \"seq\" and \"time\"; the newest stays on\n"
    "PREFIX/last, PREFIX/status says online or offline, frames that fail go to PREFIX/error.\n"
    "Readings wait on the disk while the broker is away, in $XDG_STATE_HOME/kx52b/ (a file per\n"
    "port and prefix), and go in order when it is back: up to --mqtt-queue N messages (2,000,000,\n"
    "over a day at 2400 bit/s, some 1.2 GB), then the oldest are dropped.\n"
    "  --mqtt-cafile FILE         the CA of the broker's certificate (default: the system's)\n"
    "  --mqtt-cert FILE --mqtt-key FILE   a client certificate and its key\n"
    "  --mqtt-password-file FILE  the password of USER (or in KX52B_MQTT_PASSWORD)\n"
    "  --quiet                    print no JSON lines\n";

namespace {

// Read only when no --mqtt-password-file is given and the URL names a user.
constexpr std::string_view kPasswordVariable = "KX52B_MQTT_PASSWORD";

// An empty path means the option was not given, and it passes. Otherwise readability is checked
// now, so a bad file is named with errno's reason before any connection is tried.
std::optional<std::string> readable(const std::string &path, const char *what)
{
    if (path.empty() || ::access(path.c_str(), R_OK) == 0)
        return std::nullopt;
    return std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno);
}

// The first line of PATH into PASSWORD, or the message why it cannot be read.
std::optional<std::string> readPassword(const std::string &path, std::string &password)
{
    // Only the first line counts, without its line end or the CR of a CRLF file.
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return "cannot read the password file " + path + ": " + std::strerror(errno);
    std::getline(file, password);
    // An editor's line end is no part of the password.
    if (password.ends_with('\r'))
        password.pop_back();
    if (password.empty())
        return "the password file " + path + " holds no password on its first line";
    return std::nullopt;
}

// What does not go together among the options given, if anything.
std::optional<std::string> mismatch(const MqttOptions &options, bool extras)
{
    // extras is set by every --mqtt-... option except --mqtt itself.
    if (extras && !options.url)
        return "the --mqtt-... options go with --mqtt URL";
    if (options.url && !options.url->tls && !(options.caFile.empty() && options.certFile.empty() && options.keyFile.empty()))
        return "--mqtt-cafile, --mqtt-cert and --mqtt-key go with an mqtts:// URL";
    if (options.certFile.empty() != options.keyFile.empty())
        return "--mqtt-cert and --mqtt-key go together";
    if (options.url && options.url->user.empty() && !options.passwordFile.empty())
        return "a password goes with a user name: mqtt://USER@host/prefix";
    return std::nullopt;
}

} // namespace

std::variant<MqttOptions, std::string> takeMqttOptions(int &argc, char **argv)
{
    MqttOptions options;
    const struct {
        std::string_view name;
        std::string MqttOptions::*file;
    } files[] = {
        {"--mqtt-cafile", &MqttOptions::caFile},
        {"--mqtt-cert", &MqttOptions::certFile},
        {"--mqtt-key", &MqttOptions::keyFile},
        {"--mqtt-password-file", &MqttOptions::passwordFile},
    };
    bool extras = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Any argument starting with --mqtt is taken as one of these, and its value is the next
        // argument, even one starting with --.
        if (!arg.starts_with("--mqtt")) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc)
            return std::string(arg) + " needs a value";
        const std::string value = argv[++i];
        if (arg == "--mqtt") {
            auto url = parseBrokerUrl(value);
            if (auto *error = std::get_if<std::string>(&url))
                return *error;
            // A later --mqtt replaces an earlier one, as does a repeated file option.
            options.url = std::get<BrokerUrl>(url);
            continue;
        }
        extras = true;
        if (arg == "--mqtt-queue") {
            const std::optional<std::int32_t> number = meter::parseInteger(value);
            if (!number)
                return meter::notIntegerMessage(value);
            // parseInteger bounds the value to 32 bits, and this refuses zero and negatives.
            if (*number <= 0)
                return std::string("--mqtt-queue must be at least 1");
            options.queueLimit = *number;
            continue;
        }
        const auto file = std::find_if(std::begin(files), std::end(files), [&](const auto &f) { return f.name == arg; });
        if (file == std::end(files))
            return "unknown option " + std::string(arg);
        options.*(file->file) = value;
    }
    argc = kept;
    // kept never exceeds argc, so this slot exists. It keeps the rule that argv ends in a null
    // pointer.
    argv[argc] = nullptr;
    if (std::optional<std::string> error = mismatch(options, extras))
        return *error;
    return options;
}

std::variant<BrokerSettings, std::string> brokerSettings(const MqttOptions &options, const std::string &port)
{
    BrokerSettings settings;
    // Requires options.url, which it dereferences unchecked.
    settings.url = *options.url;
    settings.caFile = options.caFile;
    settings.certFile = options.certFile;
    settings.keyFile = options.keyFile;
    const struct {
        const std::string &path;
        const char *what;
    } files[] = {{options.caFile, "CA file"}, {options.certFile, "client certificate"}, {options.keyFile, "client key"}};
    // The files are checked in this order, and the first unreadable one is reported.
    for (const auto &f : files)
        if (std::optional<std::string> error = readable(f.path, f.what))
            return *error;
    if (!options.passwordFile.empty()) {
        std::string password;
        if (std::optional<std::string> error = readPassword(options.passwordFile, password))
            return *error;
        settings.password = password;
    } else if (const char *password = std::getenv(kPasswordVariable.data()); password && !settings.url.user.empty()) {
        settings.password = password;
    }
    // The same id at every start lets the broker end a connection a killed decoder left behind.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // Host name, port and prefix are joined with newlines, so decoders on one machine differ by
    // port or prefix. The id is kx52b- followed by the first 16 hex digits of the key's SHA-256.
    const QByteArray key = QByteArray(host) + '\n' + QByteArray::fromStdString(port) + '\n' +
                           QByteArray::fromStdString(settings.url.prefix);
    settings.clientId = "kx52b-" + QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16).toStdString();
    return settings;
}

} // namespace kx::mqtt
