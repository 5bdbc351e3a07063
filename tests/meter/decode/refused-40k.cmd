40k --hex
