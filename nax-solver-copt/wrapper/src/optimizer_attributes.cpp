/*
 * Reads a COPT model attribute by name when the caller does not say whether it holds an integer or
 * a double. The name is looked up in a fixed table: a hit picks the typed getter directly, while a
 * miss is tried as an integer first and as a double after that. The answer or the error comes back
 * in one Result, so the caller learns the kind from the value it receives.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "nax/copt/optimizer.hpp"

namespace nax::copt {
namespace {

enum class AttrKind { Int, Double };

struct DocumentedAttr {
    std::string_view name;
    AttrKind kind;
};

// The attributes whose kind is known: those the HiGHS runtime documents and
// COPT's other documented ones. Any other name is tried as both kinds.
constexpr std::array kDocumentedAttrs = {
    DocumentedAttr{"Status", AttrKind::Int},          DocumentedAttr{"HasSol", AttrKind::Int},
    DocumentedAttr{"IsMIP", AttrKind::Int},           DocumentedAttr{"Cols", AttrKind::Int},
    DocumentedAttr{"Rows", AttrKind::Int},            DocumentedAttr{"Elems", AttrKind::Int},
    DocumentedAttr{"NodeCnt", AttrKind::Int},         DocumentedAttr{"SimplexIter", AttrKind::Int},
    DocumentedAttr{"BarrierIter", AttrKind::Int},     DocumentedAttr{"QElems", AttrKind::Int},
    DocumentedAttr{"Bins", AttrKind::Int},            DocumentedAttr{"Ints", AttrKind::Int},
    DocumentedAttr{"Soss", AttrKind::Int},            DocumentedAttr{"Cones", AttrKind::Int},
    DocumentedAttr{"QConstrs", AttrKind::Int},        DocumentedAttr{"Indicators", AttrKind::Int},
    DocumentedAttr{"ObjSense", AttrKind::Int},        DocumentedAttr{"LpStatus", AttrKind::Int},
    DocumentedAttr{"MipStatus", AttrKind::Int},       DocumentedAttr{"HasLpSol", AttrKind::Int},
    DocumentedAttr{"HasMipSol", AttrKind::Int},       DocumentedAttr{"HasBasis", AttrKind::Int},
    DocumentedAttr{"HasDualFarkas", AttrKind::Int},   DocumentedAttr{"HasPrimalRay", AttrKind::Int},
    DocumentedAttr{"HasQObj", AttrKind::Int},         DocumentedAttr{"PoolSols", AttrKind::Int},
    DocumentedAttr{"IISCols", AttrKind::Int},         DocumentedAttr{"IISRows", AttrKind::Int},
    DocumentedAttr{"HasIIS", AttrKind::Int},          DocumentedAttr{"IsMinIIS", AttrKind::Int},
    DocumentedAttr{"ObjVal", AttrKind::Double},       DocumentedAttr{"BestBnd", AttrKind::Double},
    DocumentedAttr{"BestGap", AttrKind::Double},      DocumentedAttr{"SolvingTime", AttrKind::Double},
    DocumentedAttr{"BestObj", AttrKind::Double},      DocumentedAttr{"LpObjval", AttrKind::Double},
    DocumentedAttr{"ObjConst", AttrKind::Double},     DocumentedAttr{"FeasRelaxObj", AttrKind::Double},
};

// An exact, case-sensitive search: "ObjVal" gives Double, while "objval" gives nullopt. An empty
// result means only that the kind is unknown, not that the name is invalid.
std::optional<AttrKind> documented_kind(std::string_view name) {
    const auto found = std::find_if(kDocumentedAttrs.begin(), kDocumentedAttrs.end(),
                                    [&](const DocumentedAttr& attr) { return attr.name == name; });
    if (found == kDocumentedAttrs.end()) return std::nullopt;
    return found->kind;
}

}  // namespace

Result<ModelAttrValue> CoptOptimizer::get_model_attr(const std::string& name) const {
    // COPT would read the name only up to the zero byte: another attribute than the one asked for.
    if (name.find('\0') != std::string::npos) return invalid_input("COPT attribute name contains an embedded NUL byte");
    const std::optional<AttrKind> kind = documented_kind(name);
    // An empty optional compares unequal to Int, so unknown names pass on to the try below. A
    // listed integer attribute ends in this branch: its error is returned and the double getter is
    // not tried.
    if (kind == AttrKind::Int) {
        auto value = attribute<int>(name.c_str(), NamedContext{"COPT_GetIntAttr", name});
        if (!value) return std::unexpected(std::move(value.error()));
        return *value;
    }
    if (!kind) {
        // A try: when COPT refuses the name as an integer attribute, the real getter answers.
        int value = 0;
        // The return code is tested directly, zero being success, because a refusal is expected
        // here when the attribute is a double. That code is dropped, so if both getters refuse the
        // name, the caller sees the error of the double one.
        if (api_->COPT_GetIntAttr(prob_.get(), name.c_str(), &value) == 0) return value;
    }
    // Listed doubles such as "BestGap" come straight here; unlisted names arrive after the integer
    // getter has refused them.
    auto value = attribute<double>(name.c_str(), NamedContext{"COPT_GetDblAttr", name});
    if (!value) return std::unexpected(std::move(value.error()));
    return *value;
}

}  // namespace nax::copt
