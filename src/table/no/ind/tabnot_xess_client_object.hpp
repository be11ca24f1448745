#pragma once
// The spreadsheet data of an old cell: value format, decimal places, formula flag and the
// evaluated string.
#include "table/no/ind/tabnot_client_object.hpp"
#include "zentrak/text.hpp"

namespace Orvik {

class TABNOT_xess_client_object : public TABNOT_client_object {
#include "table/no/ind/tabnot_xess_client_object_om.inc"

public:
    virtual int ask_format() const { return format; }
    virtual int ask_eval_dec_places() const { return eval_dec_places; }
    virtual bool ask_is_a_formula() const { return is_a_formula; }
    // A copy the caller frees.
    virtual TEXT_s* ask_eval_string() const { return TEXT_create(eval_string.c_str()); }
    virtual void set_format(int value) { store_format(value); }
    virtual void set_eval_dec_places(int value) { store_eval_dec_places(value); }
    virtual void set_is_a_formula(bool value) { store_is_a_formula(value); }
};

}  // namespace Orvik
