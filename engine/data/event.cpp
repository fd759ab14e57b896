/*
 * Stores event callbacks as data (a target, an operation name and an optional fixed argument) and
 * resolves, runs, loads and saves them. ResolveOperation picks the overload to call, both when a
 * binding is added in code and when one is read from JSON. Bind then asks the chosen operation for
 * a ready-made callable, which InvokePersistent uses while the target is unchanged, falling back
 * to the operation's general invoke otherwise. Resolution therefore has to come before Bind, and a
 * loaded binding can be resolved only once its references point at objects.
 */
#include "engine/data/event.h"

#include "engine/core/log.h"

namespace engine {
namespace {

// How well a parameter type takes a fixed argument: 0 not at all, higher is closer.
int Fit(const std::type_info& parameter, const Payload& argument) {
    const bool integral = parameter == typeid(int) || parameter == typeid(long) ||
                          parameter == typeid(long long) || parameter == typeid(unsigned) ||
                          parameter == typeid(short);
    // Floating-point parameters also accept an Integer argument, but at score 2 against 3. With
    // overloads taking float and int, the fixed argument 5 therefore picks int, while with only
    // the float overload it still matches.
    const bool real = parameter == typeid(float) || parameter == typeid(double);
    switch (argument.kind()) {
        case Payload::Kind::Bool:
            return parameter == typeid(bool) ? 3 : 0;
        case Payload::Kind::Integer:
            return integral ? 3 : real ? 2 : 0;
        case Payload::Kind::Real:
            return real ? 3 : 0;
        case Payload::Kind::String:
            return parameter == typeid(std::string) ? 3 : 0;
        // References and nulls score just 1 for any parameter outside the number, bool and string
        // types tested here. The object's class is not compared with the parameter type, so this
        // score does not prove that the call will succeed.
        case Payload::Kind::ObjectRef:
        case Payload::Kind::Empty:
            return (integral || real || parameter == typeid(bool) || parameter == typeid(std::string)) ? 0
                                                                                                       : 1;
        case Payload::Kind::Other:
            return parameter == argument.type() ? 3 : 0;
    }
    return 0;
}

}  // namespace

// Prepares the fast path used by InvokePersistent. It reads target, operation, argument and
// dynamic, so it must run after those are set and again if they change. Both bound fields are
// cleared first, so an early return or a failed bind leaves the call on the general invoke path.
void PersistentCall::Bind() {
    bound = nullptr;
    boundTarget = nullptr;
    Object* t = target.get();
    if (!t || !operation || !operation->bind) return;
    // A dynamic call has no argument known in advance, so null is passed for it just as for a call
    // without arguments.
    const Payload* fixed = dynamic ? nullptr : argument ? &*argument : nullptr;
    try {
        bound = operation->bind(*t, fixed);
        boundTarget = t;
    } catch (const std::exception&) {
        bound = nullptr;  // the call goes the long way, and reports what fails there
    }
}

// Scores each operation of that name and returns the best, or null with the reason in `error` if
// none scores above 0. The dynamic test comes first: such a call matches on parameter count alone,
// with no type check, and ignores any fixed argument. With arity 2, for example, only
// two-parameter overloads score.
const OperationInfo* EventBase::ResolveOperation(const Object& target, const std::string& method,
                                                 const std::optional<Payload>& argument, bool dynamic,
                                                 size_t arity, std::string* error) {
    const auto candidates = TypeRegistry::FindOperations(target, method);
    const OperationInfo* best = nullptr;
    int bestFit = 0;
    for (const OperationInfo* op : candidates) {
        int fit = 0;
        if (dynamic)
            fit = op->parameters.size() == arity ? 1 : 0;
        else if (!argument)
            fit = op->parameters.empty() ? 1 : 0;
        else if (op->parameters.size() == 1)
            fit = Fit(*op->parameters[0], *argument);
        // The strict comparison keeps the first candidate on a tie, so the order given by
        // FindOperations decides between equal fits.
        if (fit > bestFit) {
            best = op;
            bestFit = fit;
        }
    }
    if (!best && error) {
        *error = candidates.empty() ? target.ToString() + " has no operation \"" + method + "\""
                 : dynamic          ? "no operation \"" + method + "\" of " + target.ToString() + " takes " +
                                 std::to_string(arity) + " argument(s)"
                 : argument
                     ? "no operation \"" + method + "\" of " + target.ToString() + " takes the argument " +
                           argument->ToString()
                     : "no operation \"" + method + "\" of " + target.ToString() + " takes no argument";
    }
    return best;
}

void EventBase::AddPersistentCall(Object& target, std::string method, std::optional<Payload> argument,
                                  bool dynamic) {
    std::string error;
    // Resolving before the list grows means that a failed lookup throws with the existing bindings
    // untouched.
    const OperationInfo* op = ResolveOperation(target, method, argument, dynamic, arity_, &error);
    if (!op) throw std::invalid_argument(error);
    PersistentCall& call = calls_.emplace_back();
    call.target = &target;
    call.method = std::move(method);
    call.argument = std::move(argument);
    call.dynamic = dynamic;
    call.operation = op;
    call.Bind();
}

bool EventBase::HasDynamicCalls() const {
    for (const auto& call : calls_)
        if (call.dynamic) return true;
    return false;
}

void EventBase::InvokePersistent(std::span<const Payload> arguments) const {
    // Walk by index over the count at the start: a call may add bindings to this list.
    const size_t count = calls_.size();
    // Bindings added during this run lie past `count` and wait for the next invocation.
    for (size_t i = 0; i < count; ++i) {
        const PersistentCall& call = calls_[i];
        Object* target = call.target.get();
        if (!target || !call.operation) continue;
        // The try block wraps one call at a time, so a callback that throws a std::exception is
        // logged and the later ones still run.
        try {
            detail::CallbackScope scope(target, "callback");
            // The callable was made for one particular target. If the binding now points at
            // another object, the comparison fails and the call goes through invoke instead.
            if (call.bound && call.boundTarget == target) {
                if (call.dynamic)
                    call.bound(arguments);
                else if (call.argument)
                    call.bound(std::span<const Payload>(&*call.argument, 1));
                else
                    call.bound({});
            } else if (call.dynamic)
                call.operation->invoke(*target, arguments);
            else if (call.argument)
                call.operation->invoke(*target, std::span<const Payload>(&*call.argument, 1));
            else
                call.operation->invoke(*target, {});
        } catch (const std::exception& e) {
            Log::Error("callback \"" + call.method + "\" on " + target->ToString() + " failed: " + e.what(),
                       target);
        }
    }
}

void EventBase::LogListenerFailure(const char* message) {
    Log::Error(std::string("callback listener failed: ") + message);
}

namespace detail {

void ReadPersistentCalls(const Json& j, std::vector<PersistentCall>& calls, size_t arity,
                         const std::string& path, LoadContext& ctx) {
    if (!j.is_array()) Expected(j, path, ctx, "an array of bindings");
    calls.clear();
    // The list gets its full size up front because the callbacks below keep a reference to it and
    // an index. It must stay in place, with its elements in order, until they have run.
    calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& b = j[i];
        const std::string at = path + "/" + std::to_string(i);
        if (!b.is_object()) Expected(b, at, ctx, "a binding object");
        for (auto it = b.begin(); it != b.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "arg" && it.key() != "dynamic")
                ctx.Fail(at + "/" + it.key(), "unknown field");
        if (!b.contains("target")) ctx.Fail(at, "a binding needs a \"target\"");
        if (!b.contains("method") || !b["method"].is_string())
            ctx.Fail(at + "/method", "expected an operation name");
        PersistentCall& call = calls[i];
        call.method = b["method"].get<std::string>();
        if (b.contains("dynamic")) {
            if (!b["dynamic"].is_boolean()) Expected(b["dynamic"], at + "/dynamic", ctx, "a bool");
            call.dynamic = b["dynamic"].get<bool>();
        }
        bool argumentIsReference = false;
        if (b.contains("arg")) {
            // Integers are tested before numbers in general, since is_number() is true for them
            // too: 2 is read as an int, 2.5 through ReadFloat. Null and objects count as
            // references and are filled in later.
            const Json& a = b["arg"];
            if (a.is_boolean())
                call.argument = Payload(a.get<bool>());
            else if (a.is_number_integer())
                call.argument = Payload(a.get<int>());
            else if (a.is_number())
                call.argument = Payload(detail::ReadFloat(a, at + "/arg", ctx));
            else if (a.is_string())
                call.argument = Payload(a.get<std::string>());
            else if (a.is_null() || a.is_object())
                argumentIsReference = true;
            else
                Expected(a, at + "/arg", ctx, "a bool, number, string or reference");
        }
        // Target and object arguments are resolved once the document is built; the operation
        // is chosen then, from the target's type.
        auto resolve = [&calls, i, at, arity, &ctx]() {
            PersistentCall& c = calls[i];
            Object* target = c.target.get();
            if (!target) return;  // an unset target calls nothing, as in the editor
            std::string error;
            c.operation =
                EventBase::ResolveOperation(*target, c.method, c.argument, c.dynamic, arity, &error);
            if (!c.operation) ctx.Fail(at + "/method", error);
            c.Bind();
        };
        // Counts the references still awaited: 2 when the argument is one as well, otherwise 1.
        // Whichever callback brings it to 0 resolves the operation, so the order in which they
        // arrive does not matter.
        auto pending = std::make_shared<int>(argumentIsReference ? 2 : 1);
        auto done = [pending, resolve]() {
            if (--*pending == 0) resolve();
        };
        ReadReference(b["target"], at + "/target", ctx, [&calls, i, done](Object* target) {
            calls[i].target = target;
            done();
        });
        if (argumentIsReference)
            ReadReference(b["arg"], at + "/arg", ctx, [&calls, i, done](Object* value) {
                // Set before done(), because overload choice looks at the argument. A null
                // reference still leaves an argument present, so "arg": null looks for a
                // one-parameter operation, whereas a missing "arg" looks for one with no
                // parameters.
                calls[i].argument = Payload(value);
                done();
            });
    }
}

void WritePersistentCalls(Json& j, const std::vector<PersistentCall>& calls, SaveContext& ctx) {
    j = Json::array();
    for (const auto& call : calls) {
        Json b = Json::object();
        WriteReference(b["target"], call.target.get(), ctx);
        b["method"] = call.method;
        // Written only when true; the reader leaves the field at its default if the key is absent.
        if (call.dynamic) b["dynamic"] = true;
        if (call.argument) {
            const Payload& a = *call.argument;
            switch (a.kind()) {
                case Payload::Kind::Bool:
                    b["arg"] = a.Convert<bool>();
                    break;
                case Payload::Kind::Integer:
                    b["arg"] = a.Convert<long long>();
                    break;
                case Payload::Kind::Real:
                    b["arg"] = a.Convert<double>();
                    break;
                case Payload::Kind::String:
                    b["arg"] = a.Convert<std::string>();
                    break;
                case Payload::Kind::ObjectRef:
                // An empty payload is written through the same path as a reference, so the "arg"
                // key remains and the binding still counts as having an argument when read back.
                case Payload::Kind::Empty:
                    WriteReference(b["arg"], a.object(), ctx);
                    break;
                case Payload::Kind::Other:
                    break;
            }
        }
        j.push_back(std::move(b));
    }
}

}  // namespace detail

}  // namespace engine
