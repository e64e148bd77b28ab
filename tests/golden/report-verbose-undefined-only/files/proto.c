/* Two prototypes without bodies: alpha takes an int, beta takes nothing. */
int alpha(int a);
void beta(void);
