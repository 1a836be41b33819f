/*
 * Writes and reads one fixed record whose fields must keep their order, because nothing in the
 * stream names them.
 */
#include "vantorel/profiles/homedatabase_backcompatible.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(HomeDataBase_BackCompatible, CObject, 0)

HomeDataBase_BackCompatible::HomeDataBase_BackCompatible() = default;

HomeDataBase_BackCompatible::~HomeDataBase_BackCompatible() = default;

void HomeDataBase_BackCompatible::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << BYTE(0) << text << integer << first << second << third << fourth << secondInteger;
        position.Serialize(ar);
        return;
    }
    // Read into a copy so that a cut record leaves this one as it was.
    HomeDataBase_BackCompatible read;
    // The version byte has to be consumed to reach the fields, but it selects nothing. If an
    // extraction throws, the assignments below are not reached.
    BYTE version = 0;
    ar >> version >> read.text >> read.integer >> read.first >> read.second >> read.third >>
        read.fourth >> read.secondInteger;
    read.position.Serialize(ar);
    position = read.position;
    text = read.text;
    integer = read.integer;
    first = read.first;
    second = read.second;
    third = read.third;
    fourth = read.fourth;
    secondInteger = read.secondInteger;
}
