/*
 * Plays an app store from a script: it answers initialisation, purchases and restores, and keeps
 * the account's purchases in a ledger file. SetScript takes the script and reads the ledger and
 * the receipt file; Initialize then fills the controller's list and calls the listener;
 * InitiatePurchase leads through Buy, Deliver and Answered back to the ledger. Answers to the
 * listener go through Schedule, which runs them on the main thread later, never inside the call
 * that asked. All parts share one Hub, and Reset ends its threads and voids work still queued.
 */
#include "engine/platform/store.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/platform/application.h"
#include "engine/platform/data_files.h"
#include "engine/platform/json_object.h"

namespace engine {

// The stand-in's way to fill the controller's list.
struct StoreAccess {
    static std::vector<Product>& Products(StoreController& controller) { return controller.products_; }
};

namespace {

namespace fs = std::filesystem;

// One purchase: the product id and the transaction that bought it. The same product may appear in
// several entries, told apart by the transaction.
struct Entry {
    std::string product;
    std::string transaction;
};

// The stand-in's whole state. Everything but the thread list is touched on the main thread only:
// the threads just wait and post.
struct Hub {
    StoreScript script;
    // Weak, so the store does not keep the listener alive; answers that come due after it is gone
    // do nothing.
    std::weak_ptr<StoreListener> listener;
    std::vector<ProductDefinition> configured;
    StoreController controller;
    StoreExtensions extensions;
    std::function<void(const Product&)> deferredListener;
    // Both lists are saved in the ledger. A purchase starts in pending and leaves it when
    // completed; only products that are not consumable then move to owned.
    std::vector<Entry> owned, pending;
    // Transactions this install has a receipt for (bought or restored here): a new device sees
    // the account's purchases only after a restore.
    std::vector<std::string> local;
    // Product ids whose scripted answer is "never"; they wait here until Release buys them.
    std::vector<std::string> held;
    // A log of the results in the order they came, kept in memory only.
    std::vector<StoreAnswer> answers;
    int nextTransaction = 1;
    // Reset raises this number, and scheduled work compares it with the value it was created
    // under.
    unsigned generation = 0;

    std::mutex mutex;  // guards what follows
    std::condition_variable wake;
    bool stopping = false;
    std::vector<std::thread> threads;

    // A program that ends without Reset still ends its answers' threads.
    ~Hub() {
        {
            // The flag changes under the mutex, so a thread that has just checked it and is about
            // to sleep cannot miss the wake-up.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // Destroying a std::thread that is still joinable would terminate the program.
        for (auto& thread : threads)
            if (thread.joinable()) thread.join();
    }
};

Hub& State() {
    static Hub hub;
    return hub;
}

// These tables are indexed by enum value, so their order must follow the enums. The purchase and
// initialisation names are also the words a script uses.
const char* const kProductTypes[] = {"Consumable", "NonConsumable", "Subscription"};
const char* const kInitReasons[] = {"PurchasingUnavailable", "NoProductsAvailable", "AppNotKnown", "Other"};
const char* const kPurchaseReasons[] = {
    "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable",   "SignatureInvalid",
    "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown"};

// Finds the enum value whose name matches exactly, case included; an unknown name gives nullopt.
// "UserCancelled" stands at index 4 of kPurchaseReasons and so becomes the reason with value 4.
template <class E, size_t N>
std::optional<E> ByName(const char* const (&names)[N], const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<E>(i);
    return std::nullopt;
}

// The store's signature over what a receipt claims.
std::string Proof(const std::string& app, const std::string& product, const std::string& transaction) {
    std::uint64_t hash = 1469598103934665603ull;
    for (char c : "stand-in store|" + app + "|" + product + "|" + transaction) {
        // The cast keeps bytes above 127 from being sign-extended, which would flip the upper bits
        // of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits, padded with zeros, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string Receipt(const Hub& hub, const std::string& product, const std::string& transaction) {
    // A product listed in forgedReceipts gets the proof "0", which never equals a 16-digit proof,
    // so ValidateReceipt turns its receipt down.
    const bool forged =
        std::ranges::find(hub.script.forgedReceipts, product) != hub.script.forgedReceipts.end();
    const std::string app = Application::identifier();
    nlohmann::ordered_json receipt = {
        {"Store", "StandIn"},
        {"TransactionID", transaction},
        {"Payload",
         {{"app", app},
          {"product", product},
          {"proof", forged ? std::string("0") : Proof(app, product, transaction)}}}};
    return receipt.dump();
}

// The pointer goes into the configured list and is good until the next Initialize or Reset.
const ProductDefinition* Configured(const Hub& hub, const std::string& id) {
    for (const auto& definition : hub.configured)
        if (definition.id == id) return &definition;
    return nullptr;
}

const StoreProductScript* Scripted(const Hub& hub, const std::string& id) {
    for (const auto& product : hub.script.products)
        if (product.id == id) return &product;
    return nullptr;
}

// Searches from the end, so the newest purchase of a product wins: with T2 and T5 pending for the
// same id, T5 is found. The pointer does not survive a change to the list.
const Entry* Last(const std::vector<Entry>& entries, const std::string& product) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->product == product) return &*it;
    return nullptr;
}

// Kept apart from the ledger because the ledger stands for the account and this file for the
// install. Deleting only this file imitates a new device: purchases stay owned but show no receipt
// until a restore.
constexpr const char* kReceiptFile = "standins/store-receipt.json";

bool Known(const Hub& hub, const std::string& transaction) {
    return std::ranges::find(hub.local, transaction) != hub.local.end();
}

// Consumables are used up once completed, so they are neither added to owned on completion nor
// restored.
bool Keeps(ProductType type) {
    return type != ProductType::Consumable;
}

// The products the store offers this configuration, in the store's order, with their receipts.
void Refresh(Hub& hub) {
    std::vector<Product> products;
    for (const auto& scripted : hub.script.products) {
        const ProductDefinition* definition = Configured(hub, scripted.id);
        // A product must be both scripted and configured to be offered; one that is only
        // configured does not appear in the controller's list.
        if (!definition) continue;
        Product product;
        product.definition = *definition;
        product.metadata = {scripted.title, scripted.description, scripted.currency, scripted.price,
                            scripted.priceText};
        product.availableToPurchase = scripted.available;
        const Entry* entry = Last(hub.pending, scripted.id);
        // A pending purchase goes first. An owned one counts only if the product is kept and this
        // install knows its transaction. For example, a non-consumable owned as T3 gets no receipt
        // here until Remember has recorded T3.
        if (const Entry* owned = Last(hub.owned, scripted.id);
            !entry && owned && Keeps(definition->type) && Known(hub, owned->transaction))
            entry = owned;
        if (entry) {
            product.hasReceipt = true;
            product.transactionID = entry->transaction;
            product.receipt = Receipt(hub, entry->product, entry->transaction);
        }
        products.push_back(std::move(product));
    }
    // The list is replaced as a whole, so pointers and references to its old products end here.
    StoreAccess::Products(hub.controller) = std::move(products);
}

// --- The ledger ---

fs::path LedgerPath(const Hub& hub) {
    return DataFiles::Resolve(hub.script.ledger);
}

nlohmann::json EntriesJson(const std::vector<Entry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : entries)
        list.push_back({{"product", entry.product}, {"transaction", entry.transaction}});
    return list;
}

// Saves both lists and the next number. A failed write is logged and the store carries on with
// what it holds in memory.
void WriteLedger(Hub& hub) {
    const nlohmann::json ledger = {{"owned", EntriesJson(hub.owned)},
                                   {"pending", EntriesJson(hub.pending)},
                                   {"next", hub.nextTransaction}};
    try {
        // The folder comes first because WriteAtomically needs it to exist.
        DataFiles::CreateFolder(fs::path(hub.script.ledger).parent_path().string());
        DataFiles::WriteAtomically(hub.script.ledger, ledger.dump(1));
    } catch (const std::exception& error) {
        Log::Error(std::string("Store ledger cannot be written: ") + error.what());
    }
}

// Reads one list of the ledger. A missing key means an empty list, while a malformed item throws
// with its place, such as "/owned/2: expected a product and a transaction"; ReadLedger then drops
// the whole ledger.
std::vector<Entry> ReadEntries(const nlohmann::json& ledger, const char* key) {
    std::vector<Entry> entries;
    if (!ledger.contains(key)) return entries;
    const auto& list = ledger.at(key);
    if (!list.is_array()) throw std::runtime_error(std::string("/") + key + ": expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        // The contains checks must come first: the item is const, and the JSON library does not
        // allow [] with a missing key on a const object.
        if (!item.is_object() || !item.contains("product") || !item["product"].is_string() ||
            !item.contains("transaction") || !item["transaction"].is_string())
            throw std::runtime_error(std::string("/") + key + "/" + std::to_string(i) +
                                     ": expected a product and a transaction");
        entries.push_back({item["product"].get<std::string>(), item["transaction"].get<std::string>()});
    }
    return entries;
}

// Renames a damaged file so that its contents survive when the store starts empty and writes a new
// one. If the rename fails, the file stays where it is and the log says so.
void SetAside(const char* what, const fs::path& file, const std::string& reason) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path aside = fs::path(file).concat(std::string(".corrupt-") + stamp);
    // A rename would replace an existing file, so a taken name gets "-1", then "-2" and so on.
    // symlink_status looks at the link itself, so even a link to nothing counts as taken.
    for (int counter = 1; fs::exists(fs::symlink_status(aside)); ++counter)
        aside = fs::path(file).concat(std::string(".corrupt-") + stamp + "-" + std::to_string(counter));
    std::error_code error;
    fs::rename(file, aside, error);
    Log::Error(std::string(what) + " " + Paths::Display(file) + " is corrupt (" + reason + "); " +
               (error ? "it cannot be moved aside (" + error.message() + ")"
                      : "moved it to " + Paths::Display(aside)) +
               " and started empty");
}

// Loads the ledger named by the script. No file means an empty account starting at T1; an
// unreadable or malformed one is set aside with the same result.
void ReadLedger(Hub& hub) {
    hub.owned.clear();
    hub.pending.clear();
    hub.nextTransaction = 1;
    fs::path file;
    try {
        file = LedgerPath(hub);
    } catch (const std::exception& error) {
        Log::Error("Store ledger '" + hub.script.ledger + "' is refused: " + error.what());
        // A name outside the data folder falls back to the default ledger. ParseScript already
        // refuses such names, so this serves scripts built in code.
        hub.script.ledger = StoreScript{}.ledger;
        file = LedgerPath(hub);
    }
    std::optional<std::string> text;
    try {
        text = DataFiles::Read(hub.script.ledger);
    } catch (const std::exception& error) {
        SetAside("Store ledger", file, error.what());
        return;
    }
    if (!text) return;
    try {
        std::string problem;
        const std::optional<nlohmann::json> ledger = ParseJsonObject(*text, problem);
        if (!ledger) throw std::runtime_error(problem);
        hub.owned = ReadEntries(*ledger, "owned");
        hub.pending = ReadEntries(*ledger, "pending");
        if (ledger->contains("next")) {
            if (!(*ledger)["next"].is_number_integer())
                throw std::runtime_error("/next: expected a whole number");
            // Numbers below 1 are raised to 1, so transactions start at T1 at the lowest.
            hub.nextTransaction = std::max(1, (*ledger)["next"].get<int>());
        }
    } catch (const std::exception& error) {
        // owned may already be filled when pending or next turns out to be bad; clearing
        // everything keeps half a ledger from being used.
        hub.owned.clear();
        hub.pending.clear();
        hub.nextTransaction = 1;
        SetAside("Store ledger", file, error.what());
    }
}

void WriteLocal(Hub& hub) {
    try {
        DataFiles::CreateFolder(fs::path(kReceiptFile).parent_path().string());
        DataFiles::WriteAtomically(kReceiptFile, nlohmann::json(hub.local).dump());
    } catch (const std::exception& error) {
        Log::Error(std::string("Store receipt cannot be written: ") + error.what());
    }
}

// Reads the transactions this install has receipts for. A missing file means none, and a damaged
// one is set aside and treated the same way.
void ReadLocal(Hub& hub) {
    hub.local.clear();
    const fs::path file = DataFiles::Resolve(kReceiptFile);
    try {
        const std::optional<std::string> text = DataFiles::Read(kReceiptFile);
        if (!text) return;
        // With exceptions off, bad JSON yields a discarded value, which is no array and so ends in
        // the error on the next line.
        const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
        if (!list.is_array()) throw std::runtime_error("expected a list of transactions");
        for (const auto& item : list) {
            if (!item.is_string()) throw std::runtime_error("expected a list of transactions");
            hub.local.push_back(item.get<std::string>());
        }
    } catch (const std::exception& error) {
        hub.local.clear();
        SetAside("Store receipt", file, error.what());
    }
}

// Records a transaction once and writes the file only when it is new, so repeated restores cause
// no extra writes.
void Remember(Hub& hub, const std::string& transaction) {
    if (Known(hub, transaction)) return;
    hub.local.push_back(transaction);
    WriteLocal(hub);
}

// Callers must write the ledger afterwards, or the number would be given out again after a
// restart. With the counter at 5 this returns "T5" and leaves 6 to be saved.
std::string NewTransaction(Hub& hub) {
    return "T" + std::to_string(hub.nextTransaction++);
}

// --- Answers ---

// Runs `work` on the main thread: at the next frame, or `delay` wall-clock seconds later from the
// stand-in's thread. Work posted before a Reset is dropped.
void Schedule(double delay, std::function<void()> work) {
    Hub& hub = State();
    const unsigned generation = hub.generation;
    // The generation is compared when the work runs, not when it is posted, so work already in the
    // queue at a Reset is dropped too.
    auto guarded = [generation, work = std::move(work)] {
        if (State().generation == generation) work();
    };
    if (delay <= 0) {
        Application::RunOnMainThread(std::move(guarded));
        return;
    }
    std::lock_guard lock(hub.mutex);
    // Each delayed answer has its own thread. A finished thread stays in the list until Reset or
    // the destructor joins it.
    hub.threads.emplace_back([delay, guarded = std::move(guarded)]() mutable {
        Hub& hub = State();
        std::unique_lock lock(hub.mutex);
        const auto due = std::chrono::steady_clock::now() + std::chrono::duration<double>(delay);
        // True means the store is stopping: the thread leaves without posting. A timeout gives
        // false and goes on to post the work.
        if (hub.wake.wait_until(lock, due, [&] { return hub.stopping; })) return;
        // The lock is released first so that it is not held while posting to the application's
        // queue.
        lock.unlock();
        Application::RunOnMainThread(std::move(guarded));
    });
}

std::shared_ptr<StoreListener> Listener() {
    return State().listener.lock();
}

// Logs the listener's result and, if it is Complete, settles the purchase. With any other result
// the entry stays in pending and is handed over again at the next Initialize.
void Answered(Hub& hub, const Product& product, PurchaseProcessingResult result) {
    hub.answers.push_back({product.definition.id, product.transactionID, result});
    if (result != PurchaseProcessingResult::Complete) return;
    // A restored purchase has no pending entry, so nothing is erased for it, and the check below
    // keeps it from being added to owned a second time. If a kept product is bought again, its
    // first transaction stays on record.
    std::erase_if(hub.pending, [&](const Entry& e) { return e.transaction == product.transactionID; });
    if (Keeps(product.definition.type) && !Last(hub.owned, product.definition.id))
        hub.owned.push_back({product.definition.id, product.transactionID});
    WriteLedger(hub);
    // Refresh comes last because product may be an element of the controller's list, which Refresh
    // replaces.
    Refresh(hub);
}

// Hands one purchase (pending, restored or new) to the listener with its receipt.
void Deliver(Hub& hub, const std::string& id, const std::string& transaction) {
    // The shared pointer keeps the listener alive through the call below.
    auto listener = Listener();
    const StoreProductScript* scripted = Scripted(hub, id);
    const ProductDefinition* definition = Configured(hub, id);
    // Without a listener, or for a product no longer scripted or configured, nothing is handed
    // over and a pending entry stays pending.
    if (!listener || !scripted || !definition) return;
    Product product;
    product.definition = *definition;
    product.metadata = {scripted->title, scripted->description, scripted->currency, scripted->price,
                        scripted->priceText};
    product.availableToPurchase = scripted->available;
    product.hasReceipt = true;
    product.transactionID = transaction;
    product.receipt = Receipt(hub, id, transaction);
    // The listener gets a local product, so it may call back into the store and cause the
    // controller's list to be rebuilt.
    Answered(hub, product, listener->ProcessPurchase(product));
}

// Completes a purchase on the store's side. From an empty ledger the first purchase becomes T1 in
// pending; a Complete answer then removes it and, for a non-consumable, puts T1 in owned.
void Buy(const std::string& id) {
    Hub& hub = State();
    // The script or configuration may have changed during the delay, so both are checked again.
    if (!Configured(hub, id) || !Scripted(hub, id)) return;
    const std::string transaction = NewTransaction(hub);
    hub.pending.push_back({id, transaction});
    // The purchase is saved before the listener hears of it, so if the program ends during
    // ProcessPurchase, the entry is still in the ledger and can be delivered on a later run.
    WriteLedger(hub);
    Remember(hub, transaction);
    Refresh(hub);
    Deliver(hub, id, transaction);
}

// Reports a failure with the full product when the controller has it, else with one that carries
// only the id. The listener gets a copy, which stays valid if the list is rebuilt.
void Fail(const std::string& id, PurchaseFailureReason reason) {
    Hub& hub = State();
    auto listener = Listener();
    if (!listener) return;
    Product product;
    if (const Product* known = hub.controller.WithID(id))
        product = *known;
    else
        product.definition.id = id;
    listener->OnPurchaseFailed(product, reason);
}

}  // namespace

const char* ProductTypeName(ProductType type) {
    return kProductTypes[static_cast<int>(type)];
}
const char* InitializationFailureReasonName(InitializationFailureReason reason) {
    return kInitReasons[static_cast<int>(reason)];
}
const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
    return kPurchaseReasons[static_cast<int>(reason)];
}

// Repeated ids are kept, but Configured uses the first one.
void ConfigurationBuilder::AddProduct(std::string id, ProductType type) {
    products_.push_back({std::move(id), type});
}

// Null when the id is unknown or the list is still empty before initialisation. The pointer is
// good only until the list is next rebuilt or cleared.
const Product* StoreController::WithID(const std::string& id) const {
    for (const auto& product : products_)
        if (product.definition.id == id) return &product;
    return nullptr;
}

// Looks up the scripted answer now and schedules it, so the script in force at the time of the
// call decides the outcome.
void StoreController::InitiatePurchase(const std::string& productId) {
    Hub& hub = State();
    const Product* product = WithID(productId);
    const double delay = hub.script.answerDelaySeconds;
    // Before initialisation the list is empty, so an early purchase also ends as
    // ProductUnavailable.
    if (!product || !product->availableToPurchase) {
        Schedule(delay, [productId] { Fail(productId, PurchaseFailureReason::ProductUnavailable); });
        return;
    }
    // A product without an entry under purchases gets the answer of a default-built
    // StorePurchaseScript.
    StorePurchaseScript purchase;
    if (auto it = hub.script.purchases.find(productId); it != hub.script.purchases.end())
        purchase = it->second;
    switch (purchase.answer) {
        case StorePurchaseScript::Answer::Ok:
            Schedule(delay, [productId] { Buy(productId); });
            break;
        case StorePurchaseScript::Answer::Failed:
            Schedule(delay, [productId, reason = purchase.reason] { Fail(productId, reason); });
            break;
        case StorePurchaseScript::Answer::Deferred:
            // The delay applies twice: with 2 seconds, the deferred listener hears about 2 seconds
            // after the request and the purchase follows about 2 seconds later.
            Schedule(delay, [productId, delay] {
                Hub& hub = State();
                if (const Product* deferred = hub.controller.WithID(productId);
                    deferred && hub.deferredListener)
                    hub.deferredListener(*deferred);
                Schedule(delay, [productId] { Buy(productId); });
            });
            break;
        case StorePurchaseScript::Answer::Never:
            // Nothing is scheduled, so the listener hears neither success nor failure until
            // Release.
            hub.held.push_back(productId);
            break;
    }
}

// Finishes a purchase the listener left pending. It is matched by transaction, so confirming
// twice, or confirming a restored purchase that is not pending, does nothing and is not logged.
void StoreController::ConfirmPendingPurchase(const Product& product) {
    Hub& hub = State();
    if (!std::ranges::any_of(hub.pending,
                             [&](const Entry& e) { return e.transaction == product.transactionID; }))
        return;
    Answered(hub, product, PurchaseProcessingResult::Complete);
}

void StoreExtensions::SetDeferredPurchaseListener(std::function<void(const Product&)> listener) {
    State().deferredListener = std::move(listener);
}

bool StoreExtensions::HasRestore() const {
    // Asks whether a restore answer is scripted, not what it is: a scripted false still counts as
    // having one.
    return State().script.restore.has_value();
}

// Hands every kept and configured purchase to the listener again, then calls back with the
// scripted result. A result of false delivers nothing, and without a scripted restore the callback
// is not called.
void StoreExtensions::RestoreTransactions(std::function<void(bool)> callback) {
    Hub& hub = State();
    if (!hub.script.restore) return;
    const bool result = *hub.script.restore;
    Schedule(hub.script.answerDelaySeconds, [result, callback = std::move(callback)] {
        Hub& hub = State();
        if (result) {
            // A copy, because the listener may confirm another purchase during delivery and so add
            // to hub.owned.
            const std::vector<Entry> owned = hub.owned;
            for (const auto& entry : owned) {
                const ProductDefinition* definition = Configured(hub, entry.product);
                if (!definition || !Keeps(definition->type)) continue;
                // Recorded before delivery so that the Refresh after a Complete answer already
                // shows the receipt.
                Remember(hub, entry.transaction);
                Deliver(hub, entry.product, entry.transaction);
            }
        }
        if (callback) callback(result);
    });
}

void Store::Initialize(std::weak_ptr<StoreListener> listener, const ConfigurationBuilder& builder) {
    Hub& hub = State();
    hub.listener = std::move(listener);
    hub.configured = builder.products();
    // Empty until the answer arrives, so products of an earlier configuration cannot be bought
    // meanwhile.
    StoreAccess::Products(hub.controller).clear();
    Schedule(hub.script.initDelaySeconds, [] {
        Hub& hub = State();
        auto listener = Listener();
        if (!listener) return;
        // A scripted failure leaves the list empty and the pending purchases untouched in the
        // ledger.
        if (hub.script.initFailure) {
            listener->OnInitializeFailed(*hub.script.initFailure);
            return;
        }
        Refresh(hub);
        // The listener gets the controller before any pending purchase reaches it.
        listener->OnInitialized(hub.controller, hub.extensions);
        // Purchases left pending are handed over again until they are completed.
        const std::vector<Entry> pending = hub.pending;
        for (const auto& entry : pending) Deliver(hub, entry.product, entry.transaction);
    });
}

StoreScript Store::Script() {
    return State().script;
}

// Installs a script on top of the saved account. The script's owned and pending lists add only
// what the ledger lacks: owned "a" becomes T1 on an empty ledger, and the next run finds T1 and
// adds nothing.
void Store::SetScript(StoreScript script) {
    Hub& hub = State();
    hub.script = std::move(script);
    // The files are read before the loops below, which need the saved entries and the next free
    // number.
    ReadLedger(hub);
    ReadLocal(hub);
    bool changed = false;
    for (const auto& id : hub.script.owned) {
        if (!Last(hub.owned, id)) {
            hub.owned.push_back({id, NewTransaction(hub)});
            changed = true;
        }
        // Looked up again because push_back may have moved the entries. Products the script names
        // as owned get their receipt without a restore.
        Remember(hub, Last(hub.owned, id)->transaction);
    }
    for (const auto& id : hub.script.pending)
        if (!Last(hub.pending, id)) {
            hub.pending.push_back({id, NewTransaction(hub)});
            changed = true;
        }
    if (changed) WriteLedger(hub);
}

// Reads a script strictly: the first problem is logged with its place, such as "/products/0/price:
// expected a price", and the whole script is refused. Keys that are left out keep their defaults.
std::optional<StoreScript> Store::ParseScript(const std::string& text, const std::string& display) {
    const auto fail = [&](const std::string& path, const std::string& message) {
        Log::Error("Store script " + display + ": " + path + ": " + message +
                   "; the store will not initialise");
        return std::optional<StoreScript>();
    };
    std::string problem;
    const std::optional<nlohmann::json> json = ParseJsonObject(text, problem);
    if (!json) return fail("/", problem);
    StoreScript script;
    // Accepts 0 to 60 inclusive. The type is tested first because get would throw on a value that
    // is not a number.
    const auto seconds = [](const nlohmann::json& value, double& out) {
        if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 60) return false;
        out = value.get<double>();
        return true;
    };
    for (const auto& [key, value] : json->items()) {
        const std::string path = "/" + key;
        if (key == "products") {
            if (!value.is_array()) return fail(path, "expected a list of products");
            for (size_t i = 0; i < value.size(); ++i) {
                const std::string at = path + "/" + std::to_string(i);
                const auto& item = value[i];
                if (!item.is_object()) return fail(at, "expected an object");
                StoreProductScript product;
                for (const auto& [field, entry] : item.items()) {
                    const std::string where = at + "/" + field;
                    // The text fields share one check: the pointer picks the member to fill, and
                    // null means the key is one of those handled below or unknown.
                    std::string* textField = field == "id"            ? &product.id
                                             : field == "title"       ? &product.title
                                             : field == "description" ? &product.description
                                             : field == "currency"    ? &product.currency
                                             : field == "priceText"   ? &product.priceText
                                                                      : nullptr;
                    if (textField) {
                        if (!entry.is_string()) return fail(where, "expected a string");
                        *textField = entry.get<std::string>();
                    } else if (field == "price") {
                        if (!entry.is_number() || entry.get<double>() < 0)
                            return fail(where, "expected a price");
                        product.price = entry.get<double>();
                    } else if (field == "available") {
                        if (!entry.is_boolean()) return fail(where, "expected true or false");
                        product.available = entry.get<bool>();
                    } else {
                        // Unknown keys are errors, so a misspelt one is reported and not silently
                        // ignored.
                        return fail(where, "unknown key");
                    }
                }
                // Catches both a missing and an empty id.
                if (product.id.empty()) return fail(at + "/id", "expected a product identifier");
                script.products.push_back(std::move(product));
            }
        } else if (key == "initialization") {
            if (!value.is_string()) return fail(path, "expected \"ok\" or a failure reason");
            const std::string outcome = value.get<std::string>();
            if (outcome == "ok") continue;
            script.initFailure = ByName<InitializationFailureReason>(kInitReasons, outcome);
            if (!script.initFailure) return fail(path, "expected \"ok\" or a failure reason");
        } else if (key == "initDelaySeconds") {
            if (!seconds(value, script.initDelaySeconds))
                return fail(path, "expected a number of seconds from 0 to 60");
        } else if (key == "answerDelaySeconds") {
            if (!seconds(value, script.answerDelaySeconds))
                return fail(path, "expected a number of seconds from 0 to 60");
        } else if (key == "purchases") {
            if (!value.is_object()) return fail(path, "expected an object of products to answers");
            for (const auto& [id, entry] : value.items()) {
                const std::string at = path + "/" + id;
                StorePurchaseScript purchase;
                // An entry that is not a string matches no answer and ends in the error below.
                const std::string answer = entry.is_string() ? entry.get<std::string>() : "";
                if (answer == "ok")
                    purchase.answer = StorePurchaseScript::Answer::Ok;
                else if (answer == "deferred")
                    purchase.answer = StorePurchaseScript::Answer::Deferred;
                else if (answer == "never")
                    purchase.answer = StorePurchaseScript::Answer::Never;
                else if (auto reason = ByName<PurchaseFailureReason>(kPurchaseReasons, answer)) {
                    purchase.answer = StorePurchaseScript::Answer::Failed;
                    purchase.reason = *reason;
                } else {
                    return fail(at, "expected \"ok\", \"deferred\", \"never\" or a failure reason");
                }
                script.purchases[id] = purchase;
            }
        } else if (key == "owned" || key == "pending" || key == "forgedReceipts") {
            // The three lists have the same form, so the key only chooses which one is filled.
            auto& list = key == "owned"     ? script.owned
                         : key == "pending" ? script.pending
                                            : script.forgedReceipts;
            if (!value.is_array()) return fail(path, "expected a list of products");
            for (size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_string())
                    return fail(path + "/" + std::to_string(i), "expected a product identifier");
                list.push_back(value[i].get<std::string>());
            }
        } else if (key == "restore") {
            if (value.is_boolean())
                script.restore = value.get<bool>();
            else if (value.is_string() && value.get<std::string>() == "none")
                script.restore.reset();
            else
                return fail(path, "expected true, false or \"none\"");
        } else if (key == "ledger") {
            if (!value.is_string() || value.get<std::string>().empty())
                return fail(path, "expected a file name");
            script.ledger = value.get<std::string>();
            try {
                // Called only for its check; the path itself is not used.
                DataFiles::Resolve(script.ledger);
            } catch (const std::invalid_argument&) {
                return fail(path, "expected a file name inside the data folder");
            }
        } else {
            return fail(path, "unknown key");
        }
    }
    return script;
}

// Always ends in SetScript, so the ledger is read in each case. A missing file gives the default
// script; one that cannot be read or parsed gives the default script with initialisation failing
// as Other.
void Store::LoadScript(const std::filesystem::path& file) {
    StoreScript script;
    if (fs::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that cannot be opened leaves the stream failed without having reached its end.
        if (!in && !in.eof()) {
            Log::Error("Store script '" + file.string() + "' cannot be read; the store will not initialise");
            script.initFailure = InitializationFailureReason::Other;
        } else if (auto parsed = ParseScript(text.str(), "'" + file.string() + "'")) {
            script = std::move(*parsed);
        } else {
            script.initFailure = InitializationFailureReason::Other;
        }
    }
    SetScript(std::move(script));
}

std::vector<StoreAnswer> Store::Answers() {
    return State().answers;
}

// A purchase left pending and confirmed later counts once under each result.
int Store::CountAnswers(const std::string& product, PurchaseProcessingResult result) {
    return static_cast<int>(std::ranges::count_if(
        State().answers, [&](const StoreAnswer& a) { return a.product == product && a.result == result; }));
}

std::vector<std::string> Store::Owned() {
    std::vector<std::string> ids;
    for (const auto& entry : State().owned) ids.push_back(entry.product);
    return ids;
}

// One id for each pending transaction, so a product bought twice and not completed is listed
// twice.
std::vector<std::string> Store::Pending() {
    std::vector<std::string> ids;
    for (const auto& entry : State().pending) ids.push_back(entry.product);
    return ids;
}

std::vector<std::string> Store::Held() {
    return State().held;
}

// Lets one held purchase go through at the next frame. If the id is held twice, each call releases
// one; an id that is not held is ignored.
void Store::Release(const std::string& productId) {
    Hub& hub = State();
    const auto it = std::ranges::find(hub.held, productId);
    if (it == hub.held.end()) return;
    hub.held.erase(it);
    Schedule(0, [productId] { Buy(productId); });
}

// Accepts a receipt only if it names this app and product and its proof matches one computed from
// the same three values. A receipt for one product therefore fails for another.
bool Store::ValidateReceipt(const std::string& receipt, const std::string& applicationId,
                            const std::string& productId) {
    std::string problem;
    const std::optional<nlohmann::json> json = ParseJsonObject(receipt, problem);
    if (!json) return false;
    // A missing key, a wrong type or a parent that is no object all read as empty text, so odd
    // receipts are turned down without an exception.
    const auto text = [](const nlohmann::json& object, const char* key) -> std::string {
        return object.is_object() && object.contains(key) && object[key].is_string()
                   ? object[key].get<std::string>()
                   : std::string();
    };
    const std::string transaction = text(*json, "TransactionID");
    if (!json->contains("Payload")) return false;
    const nlohmann::json& payload = (*json)["Payload"];
    return !transaction.empty() && text(payload, "app") == applicationId &&
           text(payload, "product") == productId &&
           text(payload, "proof") == Proof(applicationId, productId, transaction);
}

// Puts the hub back to its starting state in memory. The ledger and receipt files stay on disk,
// and the next SetScript reads them again.
void Store::Reset() {
    Hub& hub = State();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(hub.mutex);
        hub.stopping = true;
        // The threads are taken out and joined without the lock, because each needs the mutex to
        // wake and leave its wait; joining under the lock would hang.
        threads = std::move(hub.threads);
        hub.threads.clear();
    }
    hub.wake.notify_all();
    for (auto& thread : threads)
        if (thread.joinable()) thread.join();
    std::lock_guard lock(hub.mutex);
    // Cleared only after the joins, when no old thread can miss it; later delayed answers would
    // otherwise quit at once.
    hub.stopping = false;
    // Voids work that threads or undelayed calls have already posted to the main thread.
    ++hub.generation;
    hub.script = {};
    hub.listener.reset();
    hub.configured.clear();
    StoreAccess::Products(hub.controller).clear();
    hub.deferredListener = {};
    hub.owned.clear();
    hub.pending.clear();
    hub.local.clear();
    hub.held.clear();
    hub.answers.clear();
    hub.nextTransaction = 1;
}

}  // namespace engine
