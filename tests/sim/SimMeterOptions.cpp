/*
 * Turns the sim_meter program's arguments into MeterOptions and builds the meter they describe.
 * parseMeterOptions looks up each argument by exact name in a table and stores its value through
 * the entry's function. Once the whole list is read, it refuses a mix of bare-only and
 * product-only options, naming the first such option. makeMeter builds a bare SimMeter from the
 * parsed configuration or, when a product stem is set, a working sample product. The product takes
 * only the speed, the pacing, the answer delay and the product-only options.
 */
#include "tests/sim/SimMeterOptions.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "tests/sim/SimProductMeter.h"

namespace sim {

namespace {

// 8 decimal digits as BCD.
uint32_t serialDigits(const std::string& digits) {
    // Accepts 1 to 8 characters that are all decimal digits, so an empty string, a ninth digit, a
    // sign or a space is refused before stoul sees it.
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("--serial takes up to 8 decimal digits");
    // Reading decimal digits in base 16 puts each digit in its own nibble, which is BCD: "7019"
    // gives 0x7019, not 7019.
    return static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
}

// Which meter applies an option.
enum class Applies { Both, Bare, Product };

// One table entry holds the exact spelling compared with an argument, which meter applies it,
// whether the next argument is its value, and the function that stores it; a flag's function gets
// an empty string.
struct Option {
    const char* name;
    Applies applies;
    bool takesValue;
    void (*apply)(MeterOptions& options, const std::string& value);
};

// Searched in order by exact name. A value std::stoi or std::stoul cannot read throws from these
// functions during parsing. An option given twice keeps the later value, since each apply
// overwrites.
const Option kOptions[] = {
    {"--baud", Applies::Both, true, [](MeterOptions& o, const std::string& v) { o.config.baudrate = std::stoi(v); }},
    {"--paced", Applies::Both, false, [](MeterOptions& o, const std::string&) { o.config.paced = true; }},
    {"--delay", Applies::Both, true,
     [](MeterOptions& o, const std::string& v) { o.config.faults.answerDelayMs = std::stoi(v); }},
    {"--com", Applies::Both, true, [](MeterOptions& o, const std::string& v) { o.comPort = std::stoi(v); }},
    {"--product", Applies::Both, true, [](MeterOptions& o, const std::string& v) { o.product = v; }},
    {"--plain", Applies::Product, false, [](MeterOptions& o, const std::string&) { o.plain = true; }},
    {"--defaults", Applies::Product, false, [](MeterOptions& o, const std::string&) { o.mapDefaults = true; }},
    {"--serial", Applies::Product, true, [](MeterOptions& o, const std::string& v) { o.serial = serialDigits(v); }},
    {"--address", Applies::Bare, true,
     [](MeterOptions& o, const std::string& v) { o.config.primaryAddress = static_cast<uint8_t>(std::stoi(v)); }},
    {"--id", Applies::Bare, true,
     [](MeterOptions& o, const std::string& v) {
         // Read as hexadecimal, so "--id 12345678" gives the 8 BCD digits 12345678, the form the
         // header carries.
         o.config.identification = static_cast<uint32_t>(std::stoul(v, nullptr, 16));
     }},
    {"--records", Applies::Bare, true, [](MeterOptions& o, const std::string& v) { o.config.records = fromHex(v); }},
    {"--echo", Applies::Bare, false, [](MeterOptions& o, const std::string&) { o.config.faults.echo = true; }},
    {"--cut", Applies::Bare, true,
     [](MeterOptions& o, const std::string& v) { o.config.faults.cutAnswerAfter = std::stoi(v); }},
    {"--corrupt", Applies::Bare, false,
     [](MeterOptions& o, const std::string&) { o.config.faults.corruptChecksum = true; }},
    {"--from", Applies::Bare, true,
     [](MeterOptions& o, const std::string& v) { o.config.faults.answerFromAttempt = std::stoi(v); }},
    {"--wakeup", Applies::Bare, false, [](MeterOptions& o, const std::string&) { o.config.faults.needsWakeUp = true; }},
};

}  // namespace

MeterOptions parseMeterOptions(const std::vector<std::string>& args) {
    MeterOptions options;
    const char* bareOnly = nullptr;     // the first option given that only the bare meter applies
    const char* productOnly = nullptr;  // and the first that only the product applies
    for (size_t i = 0; i < args.size(); ++i) {
        const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                          [&](const Option& o) { return args[i] == o.name; });
        if (option == std::end(kOptions)) throw std::invalid_argument("unknown option " + args[i]);
        // Checked before applying, so an option that needs a value and ends the list never reads
        // past args; the ++i below then skips the value so it is not looked up as an option.
        if (option->takesValue && i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
        option->apply(options, option->takesValue ? args[++i] : std::string());
        // Only the first restricted option of each kind is kept, so "--product X --wakeup --echo"
        // names --wakeup in its error.
        if (option->applies == Applies::Bare && bareOnly == nullptr) bareOnly = option->name;
        if (option->applies == Applies::Product && productOnly == nullptr) productOnly = option->name;
    }
    // Checked after the whole list because --product may come after a bare-only option: "--records
    // 0406 --product X" is refused too.
    if (!options.product.empty() && bareOnly != nullptr)
        throw std::invalid_argument(std::string(bareOnly) + " is not available with --product");
    if (options.product.empty() && productOnly != nullptr)
        throw std::invalid_argument(std::string(productOnly) + " is not available without --product");
    return options;
}

std::unique_ptr<SimPeer> makeMeter(const MeterOptions& options, const Bytes& clockStart) {
    if (options.product.empty()) return std::make_unique<SimMeter>(options.config);
    // Of the bare configuration only baudrate, paced and the answer delay carry over; parsing has
    // already refused every bare-only option here.
    ProductMeterConfig config = workingSampleProduct(OV_SAMPLE_PRODUCTS_DIR, options.product, clockStart);
    config.baudrate = options.config.baudrate;
    config.paced = options.config.paced;
    // --defaults takes effect only together with --plain; without --plain it parses but changes
    // nothing.
    if (options.plain) {
        config.working = false;
        config.mapDefaults = options.mapDefaults;
    }
    if (options.serial) config.serialNumber = *options.serial;
    auto meter = std::make_unique<SimProductMeter>(config);
    // Replaces the product's faults with a set holding only the delay; every other field keeps its
    // default.
    meter->setFaults({.answerDelayMs = options.config.faults.answerDelayMs});
    return meter;
}

}  // namespace sim
