/*
 * Reports what a Payload holds, as a type or as text, by switching on kind_ to pick the member
 * that carries the value; Fail() uses type() to word the error Convert<T>() raises for a refused
 * conversion.
 */
#include "engine/data/payload.h"

namespace engine {

const std::type_info& Payload::type() const {
    switch (kind_) {
        case Kind::Empty:
            return typeid(void);
        case Kind::Integer:
            return typeid(int64_t);
        case Kind::Real:
            // Set() also keeps the original floating value in other_, so a stored 1.5f reports
            // float although real_ is a double.
            return other_.has_value() ? other_.type() : typeid(double);
        case Kind::Bool:
            return typeid(bool);
        case Kind::String:
            return typeid(std::string);
        case Kind::ObjectRef:
            // The pointer type given to Set(), not the object's dynamic type; it is still reported
            // after the object is destroyed.
            return objectStatic_ ? *objectStatic_ : typeid(Object);
        case Kind::Other:
            return other_.type();
    }
    return typeid(void);
}

std::string Payload::ToString() const {
    switch (kind_) {
        case Kind::Empty:
            return "null";
        case Kind::Integer:
            return std::to_string(integer_);
        case Kind::Real:
            return std::to_string(real_);
        case Kind::Bool:
            return integer_ ? "True" : "False";
        case Kind::String:
            return string_;
        case Kind::ObjectRef:
            return object_ ? object_->ToString() : "null";
        case Kind::Other:
            return DemangledName(other_.type().name());
    }
    return {};
}

void Payload::Fail(const std::type_info& target) const {
    throw std::invalid_argument("cannot convert a payload of type " + DemangledName(type().name()) + " to " +
                                DemangledName(target.name()));
}

}  // namespace engine
