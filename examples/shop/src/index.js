import { Cart } from './cart/cart.js';
import { findProduct } from './catalog/catalog.js';

export function checkout(items) {
  const cart = new Cart();
  for (const { sku, quantity } of items) {
    const product = findProduct(sku);
    if (!product) {
      throw new Error(`unknown product ${sku}`);
    }
    cart.add(product, quantity);
  }
  return cart.total();
}
