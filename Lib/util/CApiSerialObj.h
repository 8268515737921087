#pragma once

class CApiSerial;
class CApiString;

// The base of every record that travels through the serializer or is traced.
class CApiSerialObj {
public:
    virtual ~CApiSerialObj() = default;
    // Writes the fields in their fixed order (bWrite true) or reads them back in the same order.
    virtual void Serialize(bool bWrite, CApiSerial& clsSerial)
    {
        (void)bWrite;
        (void)clsSerial;
    }
    // Appends one "name = value\r\n" line a field to the text, or without a text sends each line to the trace
    // buffer.
    virtual void Trace(CApiString* pStr) { (void)pStr; }
};
