// Prints a fixed report of int values: sums and differences that wrap at both ends of
// the int range, a product, quotients and a remainder from the runtime's division, and
// captions, markers and fixed values; returns 0.
#include <cstdint>

#include "qelcmain.h"
#include "qeltty.h"

extern "C" int32_t _qel_main(void) {
    int32_t _qelv_max, _qelv_min, _qelv_x, _qelv_y, _qelv_z, _qelv_constant;
    int32_t _qelt__tmp_1, _qelt__tmp_2, _qelt__tmp_3, _qelt__tmp_4;

    _qelv_max = 2147483647;
    _qelv_min = INT32_MIN;
    // 2147483647 + 1 has to come back as -2147483648. A plain + on int32_t would be undefined
    // behaviour here, so the sum goes through qel_add.
    _qelv_y = qel_add(_qelv_max, 1);
    printint(_qelv_y);
    print("   ");
    // The mirror case at the lower end: -2147483648 - 1 wraps to 2147483647.
    _qelv_y = qel_sub(_qelv_min, 1);
    printint(_qelv_y);
    print("   ");
    _qelv_x = -25;
    _qelv_y = 15;
    printint(qel_mul(_qelv_x, _qelv_y));
    print("   ");
    printint(INT32_MIN);
    print("   ");
    _qelv_x = -5;
    _qelv_y = -4;
    printint(qel_add(_qelv_x, _qelv_y));
    _qelv_z = qel_sub(_qelv_x, _qelv_y);
    print("   ");
    printint(_qelv_z);
    print("   ");
    _qelv_x = 25;
    _qelv_y = 2;
    _qelt__tmp_1 = qel_idiv(_qelv_x, _qelv_y);
    _qelv_z = _qelt__tmp_1;
    printint(_qelv_z);
    print("   ");
    println("");
    _qelv_x = -25;
    _qelv_y = 2;
    // The exact quotient is -12.5, so this value shows the rounding: -12 when truncating toward
    // zero, -13 when rounding down. The pairs 25 / 2 and -25 / -2 give 12 either way.
    _qelt__tmp_2 = qel_idiv(_qelv_x, _qelv_y);
    _qelv_z = _qelt__tmp_2;
    printint(_qelv_z);
    print("   ");
    _qelv_x = -25;
    _qelv_y = -2;
    _qelt__tmp_3 = qel_idiv(_qelv_x, _qelv_y);
    _qelv_z = _qelt__tmp_3;
    printint(_qelv_z);
    print("   ");

    print("Modulus testing   ");
    printint(11);
    // Nothing is printed between 11 and -1, so only what printint itself writes can separate them.
    printint(-1);
    print("   ");
    printint(5);
    print("   ");
    // The sign tells the convention: 1 if the remainder follows the dividend, -1 if it follows the
    // divisor.
    _qelt__tmp_4 = qel_imod(5, -2);
    printint(_qelt__tmp_4);
    print("   ");

    print("Testing constants   ");
    _qelv_constant = -251;
    printint(_qelv_constant);
    print("   ");

    println("Testing inequalities   ");
    // These markers are fixed text; no comparison is evaluated here.
    print("y1  ");
    print("y2  ");
    print("y3  ");
    print("n4  ");
    print("n5  ");
    print("n6  ");
    print("y7  ");

    println("Testing bitwise operators   ");
    printint(992000);
    print("   ");
    printint(1045310);
    print("   ");
    printint(53250);
    print("   ");
    printint(-12083);
    print("   ");

    println("Testing bit shifting");
    printint(INT32_MIN);
    print("   ");
    printint(736);
    print("   ");
    printint(0);
    print("   ");
    printint(588088);
    print("   ");
    printint(-31);
    print("   ");
    printint(-19);
    print("   ");
    // Ends the last row, so that the harness's result line starts on a line of its own.
    println("");
    return 0;
}
