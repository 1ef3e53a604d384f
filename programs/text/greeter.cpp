// Asks for a name, reads one line and greets it: "Hello, " + line + "!\n".
#include <cstdint>

#include "qelcmain.h"
#include "qeltext.h"
#include "qeltty.h"

extern "C" int32_t _qel_main(void) {
    print("What's your name? ");
    qel_string _qelt__tmp_1 = readline();
    qel_string _qelv_name = _qelt__tmp_1;
    qel_string _qelt__tmp_2 = string_join(_qelv_name, "!\n");
    qel_string _qelt__tmp_3 = string_join("Hello, ", _qelt__tmp_2);
    print(_qelt__tmp_3);
    return 0;
}
